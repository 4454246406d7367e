#include "tools/fwpack/BuildCommand.h"

#include "firmware/FmwFileBytes.h"
#include "firmware/FmwLegacyPackageWriter.h"
#include "firmware/FmwPackageWriter.h"
#include "tools/fwpack/PackageDescription.h"

#include <cstdio>

namespace vx::fwpack {

namespace {

using firmware::ReadFileBytes;

int buildPackage(const PackageDescription& description, const char* outputPath)
{
    firmware::FmwPackageWriter writer;
    writer.setType(description.type);
    writer.setDescriptor(description.descriptor);
    for (const auto& text : description.texts)
        writer.addText(text.tag, text.text);
    for (const auto& image : description.images) {
        auto bytes = ReadFileBytes(image.path);
        if (!bytes) {
            std::fprintf(stderr, "fwpack: cannot read image %s\n", image.path.c_str());
            return 1;
        }
        if (!writer.addImage(image.identifier, std::move(*bytes))) {
            std::fprintf(stderr, "fwpack: a package holds at most 8 images\n");
            return 1;
        }
    }
    if (!writer.writeFile(outputPath)) {
        std::fprintf(stderr, "fwpack: cannot write %s (or the package exceeds 4 GiB)\n", outputPath);
        return 1;
    }
    return 0;
}

int buildLegacyPackage(const PackageDescription& description, const char* outputPath)
{
    firmware::FmwLegacyPackageWriter writer;
    writer.setPlatform(description.platform);
    for (const auto& part : description.parts) {
        auto bytes = ReadFileBytes(part.path);
        if (!bytes) {
            std::fprintf(stderr, "fwpack: cannot read part %s\n", part.path.c_str());
            return 1;
        }
        writer.setPart(part.number, std::move(*bytes));
    }
    if (!writer.writeFile(outputPath)) {
        std::fprintf(stderr, "fwpack: cannot write %s (or the package exceeds 4 GiB)\n", outputPath);
        return 1;
    }
    return 0;
}

} // namespace

int RunBuild(const char* descriptionPath, const char* outputPath)
{
    PackageDescription description;
    std::string error;
    if (!ParsePackageDescription(descriptionPath, description, error)) {
        std::fprintf(stderr, "fwpack: %s\n", error.c_str());
        return 2;
    }
    return description.legacy ? buildLegacyPackage(description, outputPath)
                              : buildPackage(description, outputPath);
}

} // namespace vx::fwpack
