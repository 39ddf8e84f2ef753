#pragma once

#include "Containers/UnrealString.h"

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <system_error>

// A fresh folder under the system's temporary folder, removed with everything in it at the end.
class FTempFolder
{
public:
    FTempFolder()
    {
        std::string Pattern = (std::filesystem::temp_directory_path() / "tarnwick-platform-XXXXXX").string();
        if (::mkdtemp(Pattern.data())) Path = Pattern;
    }
    ~FTempFolder()
    {
        std::error_code Error;
        if (!Path.empty()) std::filesystem::remove_all(Path, Error);
    }
    FTempFolder(const FTempFolder&) = delete;
    FTempFolder& operator=(const FTempFolder&) = delete;

    // The folder, without a trailing '/'.
    FString Get() const { return FString(Path); }
    // A path inside the folder.
    FString operator/(const char* Relative) const { return FString(Path + "/" + Relative); }

    // Writes raw bytes to a file inside the folder (creating folders on the way).
    void WriteBytes(const char* Relative, const std::string& Bytes) const
    {
        const std::filesystem::path File = std::filesystem::path(Path) / Relative;
        std::filesystem::create_directories(File.parent_path());
        std::ofstream(File, std::ios::binary) << Bytes;
    }
    std::string ReadBytes(const char* Relative) const
    {
        std::ifstream Stream(std::filesystem::path(Path) / Relative, std::ios::binary);
        return std::string(std::istreambuf_iterator<char>(Stream), std::istreambuf_iterator<char>());
    }

private:
    std::string Path;
};
