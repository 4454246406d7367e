#pragma once
// The documents of every configuration section, built from the settings block. Each builder
// reads only its own record and appends the section's documents in the order they are sent:
// one for most sections, the time configuration and (manual clock with "set time") the
// device time for the clock, and zero to two for the volume (capture, then playback).
// The texts are printed in full; the transport cuts them to the section's buffer.

#include "settings/ConfigSettings.h"

#include <span>
#include <string>
#include <vector>

namespace vx::config {

struct SectionDocument {
    int code = 0;
    std::string text;
};
using SectionDocuments = std::vector<SectionDocument>;
using SectionBuilder = void (*)(const vx::settings::ConfigSettings&, SectionDocuments&);

// Network sections.
void BuildLanDocument(const vx::settings::ConfigSettings& block, SectionDocuments& out);
void BuildP2pDocument(const vx::settings::ConfigSettings& block, SectionDocuments& out);
void BuildFtpDocument(const vx::settings::ConfigSettings& block, SectionDocuments& out);
void BuildSmtpDocument(const vx::settings::ConfigSettings& block, SectionDocuments& out);
void BuildStreamDocument(const vx::settings::ConfigSettings& block, SectionDocuments& out);
void BuildPlatformDocument(const vx::settings::ConfigSettings& block, SectionDocuments& out);
void BuildPptpDocument(const vx::settings::ConfigSettings& block, SectionDocuments& out);
void BuildGb28181Document(const vx::settings::ConfigSettings& block, SectionDocuments& out);

// Media sections.
void BuildCaptureDocument(const vx::settings::ConfigSettings& block, SectionDocuments& out);
void BuildOverlayDocument(const vx::settings::ConfigSettings& block, SectionDocuments& out);
void BuildEncodeDocument(const vx::settings::ConfigSettings& block, SectionDocuments& out);
void BuildAudioEncodeDocument(const vx::settings::ConfigSettings& block, SectionDocuments& out);
void BuildJpegDocument(const vx::settings::ConfigSettings& block, SectionDocuments& out);
void BuildVolumeDocuments(const vx::settings::ConfigSettings& block, SectionDocuments& out);
void BuildMaskDocument(const vx::settings::ConfigSettings& block, SectionDocuments& out);
// The overlay's time formats by index: the "Format" texts, also the entries of the choosers.
std::span<const char* const> OverlayTimeFormats();
// The resolution names the Encode document carries for the main and the sub stream's list
// index ("720P", "D1", "2560X1440"), an index outside the list falling back as the document's.
const char* MainResolutionName(int index);
const char* SubResolutionName(int index);

// Columns << 16 | rows of the motion grid size choice (any unknown choice is one cell).
int MotionBlockCount(int gridSize);

// Alarm and system sections, and the two documents of the batch device settings.
void BuildMotionDocument(const vx::settings::ConfigSettings& block, SectionDocuments& out);
void BuildAccountDocument(const vx::settings::ConfigSettings& block, SectionDocuments& out);
void BuildClockDocuments(const vx::settings::ConfigSettings& block, SectionDocuments& out);
void BuildMaintainDocument(const vx::settings::ConfigSettings& block, SectionDocuments& out);
void BuildLanguageDocument(const vx::settings::ConfigSettings& block, SectionDocuments& out);
void BuildHardwareDocument(const vx::settings::ConfigSettings& block, SectionDocuments& out);
void BuildProductNameDocument(const vx::settings::ConfigSettings& block, SectionDocuments& out);
void BuildAgeingDocument(const vx::settings::ConfigSettings& block, SectionDocuments& out);


} // namespace vx::config
