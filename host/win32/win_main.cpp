// The system's entry point of TembraKDS.exe (a GUI program, built with -municode).
// Everything happens in RunHost; the entry point's own arguments are not used,
// the command line is read again there.

#include "host_entry.h"

extern "C" int KDS_W32_CALL wWinMain(void* /*instance*/, void* /*previous*/, wchar_t* /*commandLine*/,
                                     int /*showCommand*/) {
    return kds::win32::RunHost();
}
