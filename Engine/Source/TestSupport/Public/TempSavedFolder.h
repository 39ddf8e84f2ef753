#pragma once

#include "Misc/ConfigCacheIni.h"
#include "Misc/Paths.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <string>

// Points the project's saved-data folder (saves, logs) at a fresh temporary folder for its
// lifetime, then puts the previous folder back and removes the temporary one. Make it before the
// engine starts. The configuration files read so far are dropped both times: each knows the
// saved-data folder it writes into, and would write into the other one.
class FTempSavedFolder
{
public:
    explicit FTempSavedFolder(const char* Prefix) : Previous(FPaths::ProjectSavedDir())
    {
        std::string Template = std::string("/tmp/") + Prefix + "-XXXXXX";
        if (const char* Made = mkdtemp(Template.data()))
        {
            Folder = Made;
            FPaths::SetProjectSavedDir(FString(Folder.c_str()) + TEXT("/"));
            if (GConfig) GConfig->Reset();
        }
        else
        {
            ADD_FAILURE() << "could not make a temporary saved folder";
        }
    }
    ~FTempSavedFolder()
    {
        FPaths::SetProjectSavedDir(Previous);
        if (GConfig && !Folder.empty()) GConfig->Reset();
        std::error_code Error;
        if (!Folder.empty()) std::filesystem::remove_all(Folder, Error);
    }
    FTempSavedFolder(const FTempSavedFolder&) = delete;
    FTempSavedFolder& operator=(const FTempSavedFolder&) = delete;

private:
    FString Previous;
    std::string Folder;
};
