/*
 * Builds a firmware package file from a parsed description. RunBuild parses the description, then
 * hands it either to the legacy writer (a platform plus numbered parts) or to the current writer
 * (type, descriptor, tagged texts and identified images). Every input file goes through readInput
 * against one budget per package, which starts at UINT32_MAX and shrinks by each file read. Each
 * failure prints a reason to stderr. The result is 2 when the description does not parse, 1 when
 * an input cannot be read, an image is refused or the output cannot be written, and 0 otherwise.
 */
#include "tools/fwpack/BuildCommand.h"

#include "firmware/FmwFileBytes.h"
#include "firmware/FmwLegacyPackageWriter.h"
#include "firmware/FmwPackageWriter.h"
#include "tools/fwpack/PackageDescription.h"

#include <cstdint>
#include <cstdio>

namespace vx::fwpack {

namespace {

using firmware::ReadFileBytes;

// A package's sizes are 32-bit: all images or parts together never need more, so no input
// is read beyond what is left of that budget.
constexpr uint64_t kPackageLimit = UINT32_MAX;

// Reads one image or part within the budget; prints the reason and gives none on failure.
std::optional<std::vector<uint8_t>> readInput(const char* what, const std::string& path, uint64_t& budget)
{
    std::string error;
    // The remaining budget is passed as the most this read may take. On success it is lowered by
    // the bytes read, e.g. 4,294,967,295 less a 10,000,000-byte image leaves 4,284,967,295 for the
    // next input.
    auto bytes = ReadFileBytes(path, budget, error);
    if (!bytes) {
        std::fprintf(stderr, "fwpack: cannot read %s %s\n", what, error.c_str());
        return std::nullopt;
    }
    budget -= bytes->size();
    return bytes;
}

// Serves both writers; each needs only writeFile(path, error).
template <typename Writer>
int writePackage(const Writer& writer, const char* outputPath)
{
    std::string error;
    if (!writer.writeFile(outputPath, error)) {
        std::fprintf(stderr, "fwpack: cannot write %s\n", error.c_str());
        return 1;
    }
    return 0;
}

int buildPackage(const PackageDescription& description, const char* outputPath)
{
    firmware::FmwPackageWriter writer;
    writer.setType(description.type);
    writer.setDescriptor(description.descriptor);
    for (const auto& text : description.texts)
        writer.addText(text.tag, text.text);
    // One budget is shared by all images, so their total is held within 32 bits, not each image
    // alone.
    uint64_t budget = kPackageLimit;
    for (const auto& image : description.images) {
        auto bytes = readInput("image", image.path, budget);
        if (!bytes)
            return 1;
        // The image's bytes move into the writer. If the writer refuses the image, the build stops
        // without writing the package.
        if (!writer.addImage(image.identifier, std::move(*bytes))) {
            std::fprintf(stderr, "fwpack: a package holds at most 8 images\n");
            return 1;
        }
    }
    return writePackage(writer, outputPath);
}

int buildLegacyPackage(const PackageDescription& description, const char* outputPath)
{
    firmware::FmwLegacyPackageWriter writer;
    writer.setPlatform(description.platform);
    uint64_t budget = kPackageLimit;
    for (const auto& part : description.parts) {
        auto bytes = readInput("part", part.path, budget);
        if (!bytes)
            return 1;
        writer.setPart(part.number, std::move(*bytes));
    }
    return writePackage(writer, outputPath);
}

} // namespace

int RunBuild(const char* descriptionPath, const char* outputPath)
{
    PackageDescription description;
    std::string error;
    // A description that does not parse returns 2, apart from the read and write failures that
    // return 1.
    if (!ParsePackageDescription(descriptionPath, description, error)) {
        std::fprintf(stderr, "fwpack: %s\n", error.c_str());
        return 2;
    }
    // The description's legacy flag alone picks the package format.
    return description.legacy ? buildLegacyPackage(description, outputPath)
                              : buildPackage(description, outputPath);
}

} // namespace vx::fwpack
