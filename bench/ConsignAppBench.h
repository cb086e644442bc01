// Set-up shared by the benchmarks that run the whole order client against the
// simulated trade gateway: the program's application, made once per run, and its
// settings file naming the gateway on loopback as the only site.
#pragma once

#include <filesystem>
#include <fstream>
#include <string>

#include "consign/main/CConsignApp.h"
#include "platform/win/File.h"

namespace benchfix {

// The order client's application, made on the first call under the program name
// `name`; `beforeStart` runs once before it starts.
template <typename Before>
CConsignApp &ConsignApp(const char *name, Before beforeStart)
{
    static std::string program;
    static char *argv[2] = {nullptr, nullptr};
    static int argc = 1;
    static CConsignApp *app = [&] {
        program = name;
        argv[0] = program.data();
        RegisterConsignVersion();
        beforeStart();
        auto *a = new CConsignApp;
        a->InitApplication(argc, argv);
        return a;
    }();
    return *app;
}

// The settings file `name`.ini in the Windows folder, with the gateway at `port`
// on loopback as the only site, as the login dialog offers it.
inline void WriteGatewaySettings(const char *name, int port)
{
    char windows[512];
    win::GetWindowsDirectoryA(windows, sizeof windows);
    std::filesystem::create_directories(windows);
    std::ofstream(std::string(windows) + "/" + name + ".ini", std::ios::binary | std::ios::trunc)
        << "[Config]\r\nRandomKey=0\r\nClient Mode=0\r\nUseCmdLine=0\r\n"
        << "[Login]\r\nServerCount=1\r\nServerSelect=1\r\nSaveName=0\r\nProxyInuse=0\r\nProxyPort=1080\r\n"
        << "[ServerGroup1]\r\nServerName=模拟网关\r\nFirstServer=1\r\nUseServer1=1\r\nServer1IP=127.0.0.1\r\n"
        << "Server1Port=" << port << "\r\nUseServer2=0\r\nServer2IP=\r\nServer2Port=0\r\nUseServer3=0\r\n"
        << "Server3IP=\r\nServer3Port=0\r\nUseValidate=0\r\nValidateUsePassword=0\r\nValidateDll=\r\n";
}

} // namespace benchfix
