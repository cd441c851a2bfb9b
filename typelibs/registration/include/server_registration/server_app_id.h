// The AppID of a server Bellquist, Coravent or Dunmorrow: its id as the
// module's %APPID% and the script of its keys, "AppID\{AppID}" with the
// server's name and the library's name "<Server>.DLL" pointing at it.
//
//   const server_registration::ServerAppId kAppId(APPID_Coravent, u"Coravent");
//   com::ServerModule gModule({.objects = kObjects, .typeLibrary = &kLibrary, .appId = kAppId.id});
//   STDAPI DllRegisterServer() { return server_registration::RegisterServer(gModule, kAppId.script); }
//
// The script stays out of the module (server_registration.h says why).
#pragma once

#include "winapi/guid_text.h"
#include "winapi/types.h"

#include <string>
#include <string_view>

namespace server_registration {

struct ServerAppId {
    ServerAppId(const GUID& appId, std::u16string_view serverName)
        : id(winapi::GuidToString(appId)), script(ScriptFor(serverName)) {}

    std::u16string id;      // "{...}"
    std::u16string script;  // run with the module's replacements: %APPID% is `id`

private:
    static std::u16string ScriptFor(std::u16string_view serverName) {
        std::u16string script =
            uR"(
HKCR
{
    NoRemove AppID
    {
        '%APPID%' = s '{server}'
        '{server}.DLL'
        {
            val AppID = s '%APPID%'
        }
    }
}
)";
        constexpr std::u16string_view kServer = u"{server}";
        for (size_t at = script.find(kServer); at != std::u16string::npos;
             at = script.find(kServer, at + serverName.size()))
            script.replace(at, kServer.size(), serverName);
        return script;
    }
};

}  // namespace server_registration
