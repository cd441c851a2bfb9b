// The login server Dunmorrow: the class it registers, its type library, its
// application and its four exports.
#include "com/server/server_module.h"
#include "dunmorrow/ids.h"
#include "dunmorrow/type_library.h"
#include "login/login_class.h"
#include "server_registration/server_app_id.h"
#include "server_registration/server_registration.h"

namespace {

using namespace DunmorrowLib;
using server_registration::kClassScript;

const server_registration::ServerAppId kAppId(APPID_Dunmorrow, u"Dunmorrow");

// Every class of the server. A class without a creator is registered but not
// built into the server: its class object is not available.
const com::ObjectMapEntry kObjects[] = {
    com::ObjectEntry<CLogin>(kClassScript, u"Dunmorrow.Login.1", u"Dunmorrow.Login", u"Login Class"),
};

com::ServerModule gModule({.objects = kObjects, .typeLibrary = &DunmorrowLib::TypeLibrary(), .appId = kAppId.id});

}  // namespace

STDAPI DllGetClassObject(REFCLSID clsid, REFIID iid, void** out) { return gModule.DllGetClassObject(clsid, iid, out); }
STDAPI DllCanUnloadNow() { return gModule.DllCanUnloadNow(); }
STDAPI DllRegisterServer() { return server_registration::RegisterServer(gModule, kAppId.script); }
STDAPI DllUnregisterServer() { return gModule.DllUnregisterServer(); }
