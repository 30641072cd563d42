#ifndef SPX_OUTPUT_FORMAT_H
#define SPX_OUTPUT_FORMAT_H

#include <string>

namespace spx {

enum class ArrayFormat { kPng, kNpy, kCsv };

// By the file name's extension, ignoring case; throws UsageError naming
// `accepted` when the extension is none of them.
ArrayFormat FormatOfPath(const std::string& path, bool pngAllowed);
ArrayFormat FormatOfName(const std::string& name, bool pngAllowed);
const char* ExtensionOf(ArrayFormat format);

std::string LowerExtension(const std::string& path);

}  // namespace spx

#endif
