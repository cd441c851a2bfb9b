// The explorer program Halvaran.
#include "end_request.h"

#include "explorer/shell/halvaran_program.h"

#include "ui/application.h"
#include "ui/framework/win_app.h"

int main(int argc, char** argv) {
    gvBlockEndSignals();
    ui::Application application(argc, argv);
    EndRequestWatch endRequests;
    std::unique_ptr<CWinApp> app = gpoMakeHalvaranApp();
    return AfxWinMain(argc, argv);
}
