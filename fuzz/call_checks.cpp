#include "call_checks.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <sstream>

namespace spxfuzz {
namespace {

constexpr const char* kMnemonics[] = {"nargin", "nargout", "type",    "size",
                                      "scalar", "range",   "tooLarge"};

std::string Shape(const std::vector<std::size_t>& dims) {
  std::string text;
  for (std::size_t k = 0; k < dims.size(); ++k) text += (k ? " x " : "") + std::to_string(dims[k]);
  return text;
}

template <typename T>
void AppendValues(std::ostringstream& out, const void* data, std::size_t count) {
  const auto* values = static_cast<const T*>(data);
  const std::size_t shown = count < 8 ? count : 8;
  for (std::size_t i = 0; i < shown; ++i) out << (i ? ", " : "") << +values[i];
  if (shown < count) out << ", ...";
}

void AppendValues(std::ostringstream& out, mxClassID classId, const void* data, std::size_t count) {
  if (data == nullptr || count == 0) return;
  switch (classId) {
    case mxDOUBLE_CLASS: return AppendValues<double>(out, data, count);
    case mxSINGLE_CLASS: return AppendValues<float>(out, data, count);
    case mxINT8_CLASS: return AppendValues<std::int8_t>(out, data, count);
    case mxLOGICAL_CLASS:
    case mxUINT8_CLASS: return AppendValues<std::uint8_t>(out, data, count);
    case mxINT16_CLASS: return AppendValues<std::int16_t>(out, data, count);
    case mxCHAR_CLASS:
    case mxUINT16_CLASS: return AppendValues<std::uint16_t>(out, data, count);
    case mxINT32_CLASS: return AppendValues<std::int32_t>(out, data, count);
    case mxUINT32_CLASS: return AppendValues<std::uint32_t>(out, data, count);
    case mxINT64_CLASS: return AppendValues<std::int64_t>(out, data, count);
    case mxUINT64_CLASS: return AppendValues<std::uint64_t>(out, data, count);
    default: return;
  }
}

}  // namespace

void Violation(const char* plugin, const std::string& what) {
  std::fprintf(stderr, "%s fuzz: contract violated: %s\n", plugin, what.c_str());
  std::fflush(stderr);
  std::abort();
}

void CheckFailure(const char* plugin, const mexhost::CallResult& result,
                  std::initializer_list<const char*> alsoAllowed) {
  if (result.errorMessage.empty())
    Violation(plugin, "error without a message (identifier '" + result.errorId + "')");
  const std::string& id = result.errorId;
  bool allowed = id.empty() || id == mexhost::kOutOfMemoryId;
  for (const char* mnemonic : kMnemonics) allowed = allowed || id == std::string(plugin) + ":" + mnemonic;
  for (const char* other : alsoAllowed) allowed = allowed || id == other;
  if (!allowed)
    Violation(plugin, "error identifier '" + id + "' is not one of the plug-in's; message: " +
                          result.errorMessage);
  for (std::size_t i = 0; i < result.outputs.size(); ++i)
    if (result.outputs[i] != nullptr)
      Violation(plugin, "output " + std::to_string(i + 1) + " survived a failed call");
}

const mxArray* CheckOutput(const char* plugin, const mexhost::CallResult& result, std::size_t slot,
                           mxClassID classId, std::size_t rows, std::size_t cols) {
  const std::string name = "output " + std::to_string(slot + 1);
  if (slot >= result.outputs.size() || result.outputs[slot] == nullptr)
    Violation(plugin, name + " missing after a successful call");
  const mxArray* out = result.outputs[slot].get();
  if (mexhost::ClassIdOf(out) != classId || mexhost::IsComplex(out))
    Violation(plugin, name + " is " + (mexhost::IsComplex(out) ? "complex " : "") +
                          mexhost::ClassName(mexhost::ClassIdOf(out)) + "; expected real " +
                          mexhost::ClassName(classId));
  const std::vector<std::size_t> expected{rows, cols};
  if (mexhost::DimsOf(out) != expected)
    Violation(plugin, name + " is " + Shape(mexhost::DimsOf(out)) + "; expected " + Shape(expected));
  return out;
}

void CheckNoOutputsFrom(const char* plugin, const mexhost::CallResult& result, std::size_t first) {
  for (std::size_t i = first; i < result.outputs.size(); ++i)
    if (result.outputs[i] != nullptr)
      Violation(plugin, "output " + std::to_string(i + 1) + " set beyond the promised outputs");
}

std::string DescribeCall(const FuzzCall& call) {
  std::ostringstream out;
  out << "nlhs " << call.nlhs << ", " << call.inputs.size() << " inputs";
  if (call.limit.failAfter >= 0) out << ", allocations fail after " << call.limit.failAfter;
  for (std::size_t i = 0; i < call.inputs.size(); ++i) {
    const mxArray* array = call.inputs[i].array.get();
    const mxClassID classId = mexhost::ClassIdOf(array);
    out << "\n  input " << i + 1 << ": " << (mexhost::IsComplex(array) ? "complex " : "")
        << mexhost::ClassName(classId) << " " << Shape(mexhost::DimsOf(array));
    if (call.inputs[i].backedElements < mexhost::ElementCountOf(array))
      out << " (" << call.inputs[i].backedElements << " elements backed)";
    out << " [";
    AppendValues(out, classId, mexhost::RealDataOf(array), call.inputs[i].backedElements);
    out << "]";
    if (mexhost::IsComplex(array)) {
      out << " + i[";
      AppendValues(out, classId, mexhost::ImagDataOf(array), call.inputs[i].backedElements);
      out << "]";
    }
  }
  return out.str();
}

const mexhost::Plugin& LoadedPlugin(const char* name) {
  // Never unloaded: sanitizer reports at exit still need its symbols.
  static const mexhost::Plugin* const plugin =
      new mexhost::Plugin(std::string(SPX_MEX_DIR) + "/" + name + ".mexa64");
  return *plugin;
}

}  // namespace spxfuzz
