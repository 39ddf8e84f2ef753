#pragma once

#include "Misc/Paths.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <string>

// Points the project's saved-data folder (saves, logs) at a fresh temporary folder for its
// lifetime, then puts the previous folder back and removes the temporary one. Make it before the
// engine starts.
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
        }
        else
        {
            ADD_FAILURE() << "could not make a temporary saved folder";
        }
    }
    ~FTempSavedFolder()
    {
        FPaths::SetProjectSavedDir(Previous);
        std::error_code Error;
        if (!Folder.empty()) std::filesystem::remove_all(Folder, Error);
    }
    FTempSavedFolder(const FTempSavedFolder&) = delete;
    FTempSavedFolder& operator=(const FTempSavedFolder&) = delete;

private:
    FString Previous;
    std::string Folder;
};
