// A stand-in of the preview library for the panes' tests: its preview
// objects record each operation with its arguments, and the library what
// it made and was given back.
#pragma once

#include "explorer/panes/preview_frame.h"

#include "ui/window_functions.h"

#include <string>
#include <vector>

namespace panes_testing {

// A preview object that records each operation with its arguments.
class RecordingPreview final : public SkellanLib::IPreviewFrame {
public:
    explicit RecordingPreview(std::vector<std::string>& calls) : calls_(calls) {}
    ~RecordingPreview() override = default;

    void ShowText(const WCHAR* text, LONG flags, LONG more) override {
        calls_.push_back("ShowText " + std::to_string(text ? std::u16string(text).size() : 0) + " " +
                         std::to_string(flags) + " " + std::to_string(more));
    }
    void SetBomViewCallback(SkellanLib::IBomViewCallback* callback, LONG reserved) override {
        calls_.push_back(std::string("SetBomViewCallback ") + (callback ? "callback" : "null") + " " +
                         std::to_string(reserved));
    }
    BOOL CreatePreviewWindow(CCreateContext*, HWND frame) override {
        calls_.push_back(std::string("CreatePreviewWindow ") + (IsWindow(frame) ? "frame" : "no window"));
        createdIn = frame;
        return TRUE;
    }
    void Resize(UINT type, int cx, int cy) override {
        calls_.push_back("Resize " + std::to_string(type) + " " + std::to_string(cx) + "x" + std::to_string(cy));
    }
    void SetViewMode(LONG mode) override { calls_.push_back("SetViewMode " + std::to_string(mode)); }
    BOOL ShowFile(const WCHAR*) override {
        calls_.push_back("ShowFile");
        return TRUE;
    }
    void ShowCardPreview(BOOL show) override { calls_.push_back("ShowCardPreview " + std::to_string(show)); }
    void ApplyLayout() override { calls_.push_back("ApplyLayout"); }

    HWND createdIn = nullptr;

private:
    std::vector<std::string>& calls_;
};

// The stand-in library: what the frames made and gave back.
struct FakeLibrary {
    static void Reset() {
        calls.clear();
        makesObjects = true;
        made = destroyed = 0;
        last = nullptr;
    }

    static inline std::vector<std::string> calls;
    static inline bool makesObjects = true;
    static inline int made = 0;
    static inline int destroyed = 0;
    static inline RecordingPreview* last = nullptr;

    static void Create(void*, SkellanLib::IPreviewFrame** out) {
        *out = nullptr;
        if (!makesObjects) return;
        last = new RecordingPreview(calls);
        *out = last;
        ++made;
    }
    static BOOL Destroy(SkellanLib::IPreviewFrame* preview) {
        calls.push_back("destroyed");
        ++destroyed;
        delete static_cast<RecordingPreview*>(preview);
        return TRUE;
    }
};

}  // namespace panes_testing
