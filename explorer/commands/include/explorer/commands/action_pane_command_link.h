// What the check-in and state commands ask of the action pane view (the
// pane implements it beside its view class): whether its card preview is in
// the state that holds a check-in back, and forgetting the BOM it shows so
// that its next update loads the BOM again.
#pragma once

class ActionPaneCommandLink {
public:
    // The card preview's boolean state; false when the pane has no preview.
    virtual bool mbPreviewHoldsCheckIn() const = 0;
    // Forgets the shown BOM: its id and version -1, its name empty, no
    // object.
    virtual void mvForgetShownBom() = 0;

protected:
    ~ActionPaneCommandLink() = default;
};
