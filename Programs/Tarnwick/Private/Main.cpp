// The Tarnwick program. At this stage it starts the engine's services, loads every module that
// registered itself while the program loaded, reports what was registered, runs the console
// commands it was given and shuts down.

#include "CoreMinimal.h"
#include "GameplayTagsManager.h"
#include "HAL/IConsoleManager.h"
#include "Logging/LogCategoryRegistry.h"
#include "Misc/App.h"
#include "Misc/ConfigCacheIni.h"
#include "Modules/ModuleManager.h"

#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

namespace
{
const char* const GUsage =
    "Usage: tarnwick [options]\n"
    "\n"
    "Starts the game's modules, prints what they registered and exits.\n"
    "\n"
    "Options:\n"
    "  -exec <command>   Run a console command after start-up (repeatable; quote a command\n"
    "                    with arguments: -exec \"DumpCVars tw.\"). Also -exec=<command>.\n"
    "  -quiet            Print only the output of the commands, not the summary.\n"
    "  -h, --help        Show this help.\n"
    "\n"
    "Exit status: 0 on success, 1 when a command was not recognised, 2 on a bad option.\n";

struct FOptions
{
    std::vector<std::string> Commands;
    bool bQuiet = false;
    bool bHelp = false;
};

// Answers false, with a message, for an option it does not know.
bool ParseOptions(int Argc, char** Argv, FOptions& Out)
{
    for (int Index = 1; Index < Argc; ++Index)
    {
        const std::string Arg = Argv[Index];
        if (Arg == "-h" || Arg == "--help" || Arg == "-help")
        {
            Out.bHelp = true;
        }
        else if (Arg == "-quiet" || Arg == "--quiet")
        {
            Out.bQuiet = true;
        }
        else if (Arg == "-exec" || Arg == "--exec")
        {
            if (Index + 1 >= Argc)
            {
                std::fprintf(stderr, "tarnwick: %s needs a command\n", Arg.c_str());
                return false;
            }
            Out.Commands.push_back(Argv[++Index]);
        }
        else if (Arg.rfind("-exec=", 0) == 0 || Arg.rfind("--exec=", 0) == 0)
        {
            Out.Commands.push_back(Arg.substr(Arg.find('=') + 1));
        }
        else
        {
            std::fprintf(stderr, "tarnwick: unknown option '%s' (see --help)\n", Arg.c_str());
            return false;
        }
    }
    return true;
}

// Console output goes to standard output, one line per message.
class FStdOutDevice : public FOutputDevice
{
public:
    void Serialize(const TCHAR* Text, ELogVerbosity::Type Verbosity, const FName& Category) override
    {
        std::fputs(Text, stdout);
        std::fputc('\n', stdout);
    }
};

void PrintList(const char* Title, const std::vector<std::string>& Names)
{
    std::printf("%s (%zu):", Title, Names.size());
    std::string Line;
    for (size_t Index = 0; Index < Names.size(); ++Index)
    {
        Line += (Index == 0 ? " " : ", ");
        Line += Names[Index];
    }
    std::printf("%s\n", Line.c_str());
}

void PrintSummary()
{
    std::printf("%s\n", FApp::GetProjectName());

    std::vector<std::string> Modules;
    for (const FName& Name : FModuleManager::Get().GetRegisteredModuleNames())
    {
        Modules.push_back(Name.ToString().ToStdString());
    }
    PrintList("Modules", Modules);

    std::vector<std::string> Categories;
    FLogCategoryRegistry::Get().ForEach([&](FLogCategoryBase& Category) { Categories.push_back(Category.GetCategoryNameText()); });
    PrintList("Log categories", Categories);

    std::vector<std::string> Variables;
    std::vector<std::string> Commands;
    IConsoleManager::Get().ForEachConsoleObjectThatStartsWith(
        FConsoleObjectVisitor::CreateLambda([&](const TCHAR* Name, IConsoleObject* Object) {
            (Object->AsVariable() ? Variables : Commands).push_back(Name);
        }));
    PrintList("Console variables", Variables);
    PrintList("Console commands", Commands);

    std::vector<std::string> Tags;
    for (const FGameplayTag& Tag : UGameplayTagsManager::Get().GetAllTags())
    {
        Tags.push_back(Tag.ToString().ToStdString());
    }
    PrintList("Gameplay tags", Tags);
}
}

int main(int Argc, char** Argv)
{
    FOptions Options;
    if (!ParseOptions(Argc, Argv, Options))
    {
        return 2;
    }
    if (Options.bHelp)
    {
        std::fputs(GUsage, stdout);
        return 0;
    }

    FConfigCacheIni::InitializeConfigSystem();
    FModuleManager::Get().LoadAllModules();
    UGameplayTagsManager::Get().ConstructGameplayTagTree();

    if (!Options.bQuiet)
    {
        PrintSummary();
    }

    int ExitCode = 0;
    FStdOutDevice Output;
    for (const std::string& Command : Options.Commands)
    {
        if (!Options.bQuiet)
        {
            std::printf("> %s\n", Command.c_str());
        }
        if (!IConsoleManager::Get().ProcessUserConsoleInput(Command.c_str(), Output, nullptr))
        {
            std::fprintf(stderr, "tarnwick: unknown command '%s'\n", Command.c_str());
            ExitCode = 1;
        }
    }
    std::fflush(stdout);

    FModuleManager::Get().UnloadAllModules();
    return ExitCode;
}
