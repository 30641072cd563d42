// libmex: loading a plug-in file and calling its entry the way the host does.
#include <algorithm>
#include <exception>
#include <new>
#include <utility>

#include "array_store.h"
#include "call_context.h"
#include "mexhost.h"
#include "shared_library.h"

namespace mexhost {
namespace {

using detail::CallContext;

// Installs a call's context on this thread for as long as the call runs;
// a call made from inside another (a nested host) gets the outer one back.
class ActiveCall {
 public:
  explicit ActiveCall(CallContext* context) : previous_(detail::CurrentCall()) {
    detail::SetCurrentCall(context);
  }
  ~ActiveCall() { detail::SetCurrentCall(previous_); }
  ActiveCall(const ActiveCall&) = delete;
  ActiveCall& operator=(const ActiveCall&) = delete;

 private:
  CallContext* previous_;
};

void Fail(CallResult& result, std::string identifier, std::string message) {
  result.failed = true;
  result.errorId = std::move(identifier);
  result.errorMessage = std::move(message);
}

// What is left of a call once it has ended: the arrays the plug-in stored
// in its slots go to the caller, everything else the call made is freed.
void Settle(CallContext& context, std::vector<mxArray*>& slots, CallResult& result) {
  result.outputs.resize(slots.size());
  if (!result.failed) {
    for (std::size_t i = 0; i < slots.size(); ++i) {
      mxArray* stored = slots[i];
      if (stored == nullptr) continue;
      auto made = std::find(context.created.begin(), context.created.end(), stored);
      if (made != context.created.end()) {
        context.created.erase(made);
        result.outputs[i].reset(stored);
      } else {
        // An array the call did not make (an input handed back): the
        // caller gets its own copy, as the host would give it.
        mxArray* copy = detail::CopyArray(stored);
        if (copy == nullptr) {
          Fail(result, kOutOfMemoryId, "out of memory while returning output " +
                                           std::to_string(i + 1));
          break;
        }
        result.outputs[i].reset(copy);
      }
    }
    if (result.failed)
      for (ArrayPtr& output : result.outputs) output.reset();
  }
  result.blocksLeft = context.blocks.size();
  result.arraysLeft = context.created.size();
  for (mxArray* array : context.created) detail::DestroyArray(array);
  context.created.clear();
  for (void* block : context.blocks) std::free(block);
  context.blocks.clear();
}

}  // namespace

Plugin::Plugin(const std::string& path) : path_(path) {
  std::string reason;
  handle_ = detail::OpenLibrary(path, reason);
  if (handle_ == nullptr) throw LoadError("cannot load plug-in " + path + ": " + reason);
  entry_ = reinterpret_cast<Entry>(detail::LibrarySymbol(handle_, "mexFunction"));
  if (entry_ == nullptr) {
    detail::CloseLibrary(handle_);
    handle_ = nullptr;
    throw LoadError("plug-in " + path + " does not export mexFunction");
  }
}

Plugin::~Plugin() {
  if (handle_ != nullptr) detail::CloseLibrary(handle_);
}

Plugin::Plugin(Plugin&& other) noexcept
    : path_(std::move(other.path_)),
      handle_(std::exchange(other.handle_, nullptr)),
      entry_(std::exchange(other.entry_, nullptr)) {}

Plugin& Plugin::operator=(Plugin&& other) noexcept {
  if (this != &other) {
    if (handle_ != nullptr) detail::CloseLibrary(handle_);
    path_ = std::move(other.path_);
    handle_ = std::exchange(other.handle_, nullptr);
    entry_ = std::exchange(other.entry_, nullptr);
  }
  return *this;
}

void* Plugin::Symbol(const char* name) const {
  return handle_ != nullptr ? detail::LibrarySymbol(handle_, name) : nullptr;
}

CallResult Plugin::Call(int nlhs, const std::vector<ArrayPtr>& inputs,
                        const AllocationLimit& limit) const {
  std::vector<const mxArray*> handles;
  handles.reserve(inputs.size());
  for (const ArrayPtr& input : inputs) handles.push_back(input.get());
  return Call(nlhs, handles, limit);
}

CallResult Plugin::Call(int nlhs, const std::vector<const mxArray*>& inputs,
                        const AllocationLimit& limit) const {
  CallResult result;
  CallContext context;
  context.limit = limit;
  // Exactly the room the host gives: max(nlhs, 1) slots, so that a plug-in
  // writing past them is caught by the sanitizers.
  std::vector<mxArray*> slots(static_cast<std::size_t>(std::max(nlhs, 1)), nullptr);
  std::vector<const mxArray*> arguments(inputs);
  {
    ActiveCall active(&context);
    try {
      entry_(nlhs, slots.data(), static_cast<int>(arguments.size()), arguments.data());
    } catch (const detail::CallEnded& ended) {
      detail::HostScope host;
      Fail(result, ended.identifier, ended.message);
    } catch (const std::bad_alloc&) {
      detail::HostScope host;
      Fail(result, kOutOfMemoryId, "Out of memory.");
    } catch (const std::exception& error) {
      detail::HostScope host;
      Fail(result, kExceptionId, std::string("unexpected exception: ") + error.what());
    } catch (...) {
      detail::HostScope host;
      Fail(result, kExceptionId, "unexpected exception of unknown type");
    }
  }
  result.printed = std::move(context.printed);
  result.allocations = context.allocations;
  result.peakOwnBytes = context.peakOwnBytes;
  Settle(context, slots, result);
  return result;
}

}  // namespace mexhost
