// Records where the vault client is installed: the machine's
// "SharedLocation" (location kind 1), the folder where the login server
// looks for "Gallowick.exe", and "Location" (kind 0), the install folder
// where programs find the client's libraries loaded by path
// ("Pelliwick.dll"). Both are the folder of the build's programs.
#pragma once

// Sets both machine values to the folder of the running program. False (with
// a message on stderr) when the machine key cannot be written, as for a
// user without administrator rights.
bool RecordSharedLocation();
