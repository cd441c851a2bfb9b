// What the action pane asks of the frame that hosts it (the items-and-
// preview frame of a main frame): the frame's command bars rebuilt for the
// pane's selection, and the application's icons.
#pragma once

class CView;
class IconsManager;

class ActionPaneHostLink {
public:
    // Rebuilds the main frame's item-command bar for `kind` (1 item, 2
    // folder, 4 file, 16 BOM, 0 anything else) with the user's rights on
    // the pane's selection, or on the folder it shows when nothing is
    // selected and `fallBackOnShownFolder` is set.
    virtual void mvUpdatePaneCommandBars(CView* pane, int kind, bool fallBackOnShownFolder) = 0;
    // The application's icons by id and name; null when it has none.
    virtual IconsManager* mpoGetIconsManager() = 0;

protected:
    ~ActionPaneHostLink() = default;
};
