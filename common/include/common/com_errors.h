// Raising COM errors inside the servers and the explorer. A failed call
// raises a _com_error carrying its HRESULT and an error info with a
// description; the COM method whose body raised it catches it at its
// boundary (com/method_boundary.h), returns the HRESULT and leaves the error
// info for its caller. The explorer's command handlers and views catch it
// the same way and report it.
#pragma once

#include "com/com_error.h"
#include "com/com_ptr.h"
#include "com/unknown.h"
#include "winapi/types.h"

// The fixed descriptions of failed array and record-information calls.
namespace ComErrorText {
inline constexpr const WCHAR* kCouldNotLockSafeArray = u"Could not lock safe array.";
inline constexpr const WCHAR* kCouldNotGetLowerBound = u"Could not get lower bound of array";
inline constexpr const WCHAR* kCouldNotGetUpperBound = u"Could not get upper bound of array";
inline constexpr const WCHAR* kCreateVectorFailed = u"SafeArrayCreateVectorEx failed.";
inline constexpr const WCHAR* kNoRecordInfo = u"Couldn't get record info from guids.";
}  // namespace ComErrorText

// Throws _com_error(hr) with a new error info holding `description`; without
// error info when none can be made.
[[noreturn]] void gvRaiseComError(HRESULT hr, const WCHAR* description);

// Raises the failure `hr` of a call. When the thread has error info pending
// (left by whoever failed first, deeper down), that error info goes with hr,
// so the first description survives; only without one is `description`
// used (gvRaiseComError), and without a description hr goes alone.
[[noreturn]] void gvRaiseFailedCall(HRESULT hr, const WCHAR* description = nullptr);

// Returns when `hr` is not a failure; otherwise raises it (gvRaiseFailedCall).
inline void gvCheckHResult(HRESULT hr, const WCHAR* description = nullptr) {
    if (FAILED(hr)) gvRaiseFailedCall(hr, description);
}

// A failed call of interface `riid` on `object`, raised with the interface's
// error info: the thread's error info goes with hr only when the object says
// (ISupportErrorInfo) that it describes that interface's calls; else none.
// Returns when `hr` is not a failure.
inline void gvCheckCall(HRESULT hr, IUnknown* object, REFIID riid) {
    if (FAILED(hr)) _com_issue_errorex(hr, object, riid);
}
// The same for a typed interface pointer, whose IID is the interface's own:
// gvCheckCall(item->get_Path(&path), item).
template <class I>
void gvCheckCall(HRESULT hr, I* object) {
    if (FAILED(hr)) _com_issue_errorex(hr, object, com::uuidof<I>());
}
template <class I>
void gvCheckCall(HRESULT hr, const com::ComPtr<I>& object) {
    gvCheckCall(hr, object.GetInterfacePtr());
}
