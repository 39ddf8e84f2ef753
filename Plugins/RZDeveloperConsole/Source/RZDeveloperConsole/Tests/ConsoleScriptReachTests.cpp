// What scripts reach of the console's declarations: the command, argument and state builders, their
// factories, the registry and the execution. Every name compiles from one generated script; a
// script definitions class declares commands that the registry then finds.

#include "HAL/IConsoleManager.h"
#include "RZ_ConsoleArgumentBuilder.h"
#include "RZ_ConsoleCommandBuilder.h"
#include "RZ_ConsoleDefinitions.h"
#include "RZ_ConsoleExecution.h"
#include "RZ_ConsoleOrigin.h"
#include "RZ_ConsolePreviewProvider.h"
#include "RZ_ConsoleRegistry.h"
#include "RZ_ConsoleStateBuilder.h"
#include "RZ_ConsoleSubsystem.h"
#include "RZ_ConsoleValueProvider.h"
#include "RZ_ConsoleViewWidget.h"
#include "RZ_ConsoleWidgetClasses.h"
#include "ScriptHost.h"
#include "ScriptReach.h"
#include "UObject/Package.h"
#include "UObject/ReflectedCall.h"
#include "UObject/ReflectionBuilder.h"
#include "UObject/UnrealType.h"

#include <gtest/gtest.h>

// The exec function a script declaration stands for.
class UTwScriptConsoleReceiver : public UObject
{
    // No other line in the body declares StaticClass, which GetReceiverClass and the exec alias
    // test both call, or ThisClass, which the registration below uses to name the method. The
    // class name given here has to match the one in IMPLEMENT_CLASS.
    DECLARE_CLASS(UTwScriptConsoleReceiver, UObject)

public:
    // The body can stay empty because the tests never run the command. They compare the class and
    // function name that the registry stored for it, so a method that exists and can be found is
    // all the declaration needs.
    void TwScriptPing() {}
};
// FUNC_Exec marks the method as an exec function, the kind that ExecByName declares a command for.
// The registered string is the link to the script: the same text stands in the ExecByName call of
// DefinitionsScript and in the ExecFunction check, so a rename has to change all of them together.
IMPLEMENT_CLASS(UTwScriptConsoleReceiver).Function("TwScriptPing", &ThisClass::TwScriptPing, FUNC_Exec);

// Hands the receiver's class to scripts.
class UTwScriptConsoleTestLibrary : public UObject
{
    // A separate class from the receiver, so that the receiver holds nothing but the exec
    // function, while this one carries what scripts may call.
    DECLARE_CLASS(UTwScriptConsoleTestLibrary, UObject)

public:
    // ExecByName takes a class as its first argument, and this is where DefinitionsScript gets it.
    // Returning StaticClass lets the test compare the ExecClass stored in the registry with the
    // very same pointer.
    static UClass* GetReceiverClass() { return UTwScriptConsoleReceiver::StaticClass(); }
};
// FUNC_Static lets the script call the function with no object, and FUNC_BlueprintCallable marks
// it as one that scripts may call. The script writes it as
// TwScriptConsoleTestLibrary::GetReceiverClass(), with the leading U of the class dropped, so
// renaming the C++ class breaks the script text, which the C++ compiler does not check.
IMPLEMENT_CLASS(UTwScriptConsoleTestLibrary).Function("GetReceiverClass", &ThisClass::GetReceiverClass, FUNC_Static | FUNC_BlueprintCallable);

namespace
{
// The console's records; the declaring bases, builders and factories; the registry and the
// execution; value and preview providers; state readers and the summary; the subsystem's view,
// favourites and groups; the settings and the thumbnail; the view's script layer (the view drawn
// with the immediate-mode kit, its input layer and preferences pop-up) and the retained widgets a
// layout places. The state widget is drawn natively, and LatestCommandOutput is read through
// GetLogTail, so they are left out. The value context's
// DependencyValue and the alias options' Value are optional, which the bindings give scripts no
// way to hold, so they are left out too.
const FScriptNameEntry ConsoleNames[] = {
    {"FRZ_ConsoleOption", "Value", EScriptName::Property},
    {"FRZ_ConsoleOption", "Label", EScriptName::Property},
    {"FRZ_ConsoleOption", "Detail", EScriptName::Property},
    {"FRZ_ConsoleOption", "Icon", EScriptName::Property},
    {"FRZ_ConsoleOption", "Provider", EScriptName::Property},
    {"FRZ_ConsoleOption", "Identity", EScriptName::Property},
    {"FRZ_ConsoleOption", "AssetPath", EScriptName::Property},
    {"FRZ_ConsoleOption", "Resolution", EScriptName::Property},
    {"FRZ_ConsoleOption", "Destination", EScriptName::Property},
    {"FRZ_ConsoleOption", "Status", EScriptName::Property},
    {"FRZ_ConsoleOption", "Origin", EScriptName::Property},
    {"FRZ_ConsoleOption", "ContextRevision", EScriptName::Property},
    {"FRZ_ConsoleRecord", "Id", EScriptName::Property},
    {"FRZ_ConsoleRecord", "Command", EScriptName::Property},
    {"FRZ_ConsoleRecord", "ResolvedCommand", EScriptName::Property},
    {"FRZ_ConsoleRecord", "Time", EScriptName::Property},
    {"FRZ_ConsoleRecord", "Context", EScriptName::Property},
    {"FRZ_ConsoleRecord", "Route", EScriptName::Property},
    {"FRZ_ConsoleRecord", "Source", EScriptName::Property},
    {"FRZ_ConsoleRecord", "State", EScriptName::Property},
    {"FRZ_ConsoleRecord", "Output", EScriptName::Property},
    {"FRZ_ConsoleRecord", "OutputSpans", EScriptName::Property},
    {"FRZ_ConsoleOutputSpan", "Start", EScriptName::Property},
    {"FRZ_ConsoleOutputSpan", "Length", EScriptName::Property},
    {"FRZ_ConsoleOutputSpan", "Level", EScriptName::Property},
    {"FRZ_ConsoleOutputSpan", "Category", EScriptName::Property},
    {"FRZ_ConsoleOutputMessage", "Text", EScriptName::Property},
    {"FRZ_ConsoleOutputMessage", "Level", EScriptName::Property},
    {"FRZ_ConsoleOutputMessage", "Category", EScriptName::Property},
    {"FRZ_ConsoleValueContext", "Player", EScriptName::Property},
    {"FRZ_ConsoleValueContext", "Input", EScriptName::Property},
    {"FRZ_ConsoleValueContext", "ParameterClass", EScriptName::Property},
    {"FRZ_ConsoleValueContext", "bRemoteValues", EScriptName::Property},
    {"FRZ_ConsoleValueResult", "bValid", EScriptName::Property},
    {"FRZ_ConsoleValueResult", "Value", EScriptName::Property},
    {"FRZ_ConsoleValueResult", "Error", EScriptName::Property},
    {"FRZ_ConsoleCommandGroup", "Name", EScriptName::Property},
    {"FRZ_ConsoleCommandGroup", "Commands", EScriptName::Property},
    {"FRZ_ConsoleCommonCommand", "Id", EScriptName::Property},
    {"FRZ_ConsoleCommonCommand", "Label", EScriptName::Property},
    {"FRZ_ConsoleCommonCommand", "Command", EScriptName::Property},
    {"FRZ_ConsoleAliasOptions", "Route", EScriptName::Property},
    {"FRZ_ConsoleArgumentRange", "Minimum", EScriptName::Property},
    {"FRZ_ConsoleArgumentRange", "Maximum", EScriptName::Property},
    {"FRZ_ConsoleStateEntry", "Id", EScriptName::Property},
    {"FRZ_ConsoleStateEntry", "Label", EScriptName::Property},
    {"FRZ_ConsoleStateEntry", "Value", EScriptName::Property},
    {"FRZ_ConsoleStateEntry", "DefaultValue", EScriptName::Property},
    {"FRZ_ConsoleStateEntry", "Detail", EScriptName::Property},
    {"FRZ_ConsoleStateEntry", "Origin", EScriptName::Property},
    {"FRZ_ConsoleStateEntry", "bServer", EScriptName::Property},
    {"FRZ_ConsoleStateEntry", "bAvailable", EScriptName::Property},
    {"URZ_ConsoleCheat", "Define", EScriptName::Override},
    {"URZ_ConsoleDefinitions", "Define", EScriptName::Override},
    {"URZ_ConsoleCommandBuilder", "Name", EScriptName::Function},
    {"URZ_ConsoleCommandBuilder", "Alias", EScriptName::Function},
    {"URZ_ConsoleCommandBuilder", "AliasBool", EScriptName::Function},
    {"URZ_ConsoleCommandBuilder", "Help", EScriptName::Function},
    {"URZ_ConsoleCommandBuilder", "Arg", EScriptName::Function},
    {"URZ_ConsoleCommandBuilder", "ArgProvider", EScriptName::Function},
    {"URZ_ConsoleCommandBuilder", "Local", EScriptName::Function},
    {"URZ_ConsoleCommandBuilder", "OnServer", EScriptName::Function},
    {"URZ_ConsoleCommandBuilder", "HandlerManaged", EScriptName::Function},
    {"URZ_ConsoleCommandBuilder", "State", EScriptName::Function},
    {"URZ_ConsoleCommandBuilder", "Origin", EScriptName::Function},
    {"URZ_ConsoleCommandBuilder", "ExecuteByName", EScriptName::Function},
    {"URZ_ConsoleStringArgumentBuilder", "Choice", EScriptName::Function},
    {"URZ_ConsoleStringArgumentBuilder", "Example", EScriptName::Function},
    {"URZ_ConsoleStringArgumentBuilder", "Default", EScriptName::Function},
    {"URZ_ConsoleStringArgumentBuilder", "OptionalOmitted", EScriptName::Function},
    {"URZ_ConsoleStringArgumentBuilder", "DependsOn", EScriptName::Function},
    {"URZ_ConsoleStringArgumentBuilder", "Examples", EScriptName::Function},
    {"URZ_ConsoleStringArgumentBuilder", "Range", EScriptName::Function},
    {"URZ_ConsoleIntArgumentBuilder", "Choice", EScriptName::Function},
    {"URZ_ConsoleIntArgumentBuilder", "Example", EScriptName::Function},
    {"URZ_ConsoleIntArgumentBuilder", "Default", EScriptName::Function},
    {"URZ_ConsoleIntArgumentBuilder", "OptionalOmitted", EScriptName::Function},
    {"URZ_ConsoleIntArgumentBuilder", "DependsOn", EScriptName::Function},
    {"URZ_ConsoleIntArgumentBuilder", "Examples", EScriptName::Function},
    {"URZ_ConsoleIntArgumentBuilder", "Range", EScriptName::Function},
    {"URZ_ConsoleFloatArgumentBuilder", "Choice", EScriptName::Function},
    {"URZ_ConsoleFloatArgumentBuilder", "Example", EScriptName::Function},
    {"URZ_ConsoleFloatArgumentBuilder", "Default", EScriptName::Function},
    {"URZ_ConsoleFloatArgumentBuilder", "OptionalOmitted", EScriptName::Function},
    {"URZ_ConsoleFloatArgumentBuilder", "DependsOn", EScriptName::Function},
    {"URZ_ConsoleFloatArgumentBuilder", "Examples", EScriptName::Function},
    {"URZ_ConsoleFloatArgumentBuilder", "Range", EScriptName::Function},
    {"URZ_ConsoleBoolArgumentBuilder", "Choice", EScriptName::Function},
    {"URZ_ConsoleBoolArgumentBuilder", "Example", EScriptName::Function},
    {"URZ_ConsoleBoolArgumentBuilder", "Default", EScriptName::Function},
    {"URZ_ConsoleBoolArgumentBuilder", "OptionalOmitted", EScriptName::Function},
    {"URZ_ConsoleBoolArgumentBuilder", "DependsOn", EScriptName::Function},
    {"URZ_ConsoleBoolArgumentBuilder", "Examples", EScriptName::Function},
    {"URZ_ConsoleRegistry", "Get", EScriptName::Function},
    {"URZ_ConsoleRegistry", "Execute", EScriptName::Function},
    {"URZ_ConsoleRegistry", "DescribeConsole", EScriptName::Function},
    {"URZ_ConsoleRegistry", "SuggestConsole", EScriptName::Function},
    {"URZ_ConsoleRegistry", "AbilitySystemAlias", EScriptName::Function},
    {"URZ_ConsoleRegistry", "ExecByName", EScriptName::Function},
    {"URZ_ConsoleRegistry", "GetValueTypes", EScriptName::Function},
    {"URZ_ConsoleRegistry", "ValueType", EScriptName::Function},
    {"URZ_ConsoleArgs", "Bool", EScriptName::Function},
    {"URZ_ConsoleArgs", "Int", EScriptName::Function},
    {"URZ_ConsoleArgs", "Float", EScriptName::Function},
    {"URZ_ConsoleArgs", "String", EScriptName::Function},
    {"URZ_ConsoleArgs", "Inferred", EScriptName::Function},
    {"URZ_ConsoleArgs", "Custom", EScriptName::Function},
    {"URZ_ConsoleExecution", "Write", EScriptName::Function},
    {"URZ_ConsoleExecution", "Fail", EScriptName::Function},
    {"URZ_ConsoleExecution", "Defer", EScriptName::Function},
    {"URZ_ConsoleExecution", "Complete", EScriptName::Function},
    {"URZ_ConsoleExecution", "IsActive", EScriptName::Function},
    {"URZ_ConsoleValueProvider", "TypeId", EScriptName::Property},
    {"URZ_ConsoleValueProvider", "bFilterByInput", EScriptName::Property},
    {"URZ_ConsoleValueProvider", "Complete", EScriptName::Override},
    {"URZ_ConsoleValueProvider", "ResolveValue", EScriptName::Override},
    {"URZ_ConsoleAssetValues", "Enumerate", EScriptName::Function},
    {"URZ_ConsoleAssetValues", "LoadedObject", EScriptName::Function},
    {"URZ_ConsoleState", "Boolean", EScriptName::Function},
    {"URZ_ConsoleState", "Number", EScriptName::Function},
    {"URZ_ConsoleState", "Text", EScriptName::Function},
    {"URZ_ConsoleState", "CVar", EScriptName::Function},
    {"URZ_ConsoleStateBuilder", "Label", EScriptName::Function},
    {"URZ_ConsoleStateBuilder", "Default", EScriptName::Function},
    {"URZ_ConsoleStateBuilder", "Category", EScriptName::Function},
    {"URZ_ConsoleStateBuilder", "ReadByName", EScriptName::Function},
    {"URZ_ConsoleStateBuilder", "Local", EScriptName::Function},
    {"URZ_ConsoleStateBuilder", "OnServer", EScriptName::Function},
    {"URZ_ConsoleStateBuilder", "StoredArgument", EScriptName::Function},
    {"URZ_ConsoleStateBuilder", "Actors", EScriptName::Function},
    {"URZ_ConsoleStateContext", "Boolean", EScriptName::Function},
    {"URZ_ConsoleStateContext", "Number", EScriptName::Function},
    {"URZ_ConsoleStateContext", "DefaultNumber", EScriptName::Function},
    {"URZ_ConsoleStateContext", "Text", EScriptName::Function},
    {"URZ_ConsoleStateContext", "Unavailable", EScriptName::Function},
    {"URZ_ConsoleEngineStates", "ReadMovement", EScriptName::Function},
    {"URZ_ConsoleEngineStates", "ReadPlayersOnly", EScriptName::Function},
    {"URZ_ConsoleEngineStates", "ReadDebugCamera", EScriptName::Function},
    {"URZ_ConsoleMaterialState", "ReadScalar", EScriptName::Function},
    {"URZ_ConsoleSubsystem", "Execute", EScriptName::Function},
    {"URZ_ConsoleSubsystem", "Save", EScriptName::Function},
    {"URZ_ConsoleSubsystem", "UpdateStateSummary", EScriptName::Function},
    {"URZ_ConsoleSubsystem", "SetStateSummary", EScriptName::Function},
    {"URZ_ConsoleSubsystem", "bStateSummary", EScriptName::Property},
    {"URZ_ConsoleSubsystem", "StateEntries", EScriptName::Property},
    {"URZ_ConsoleSubsystem", "StateStatus", EScriptName::Property},
    {"URZ_ConsoleSubsystem", "StateRevision", EScriptName::Property},
    {"URZ_ConsoleSubsystem", "bVisible", EScriptName::Property},
    {"URZ_ConsoleSubsystem", "bLibrary", EScriptName::Property},
    {"URZ_ConsoleSubsystem", "bLog", EScriptName::Property},
    {"URZ_ConsoleSubsystem", "bCommon", EScriptName::Property},
    {"URZ_ConsoleSubsystem", "bFavourites", EScriptName::Property},
    {"URZ_ConsoleSubsystem", "bGroups", EScriptName::Property},
    {"URZ_ConsoleSubsystem", "bAutoCloseOnExecute", EScriptName::Property},
    {"URZ_ConsoleSubsystem", "bOverrideDefaultConsole", EScriptName::Property},
    {"URZ_ConsoleSubsystem", "bMaximized", EScriptName::Property},
    {"URZ_ConsoleSubsystem", "bAutoScrollToLatest", EScriptName::Property},
    {"URZ_ConsoleSubsystem", "PanelHeight", EScriptName::Property},
    {"URZ_ConsoleSubsystem", "BackgroundOpacity", EScriptName::Property},
    {"URZ_ConsoleSubsystem", "Input", EScriptName::Property},
    {"URZ_ConsoleSubsystem", "Hint", EScriptName::Property},
    {"URZ_ConsoleSubsystem", "bHintError", EScriptName::Property},
    {"URZ_ConsoleSubsystem", "SuggestionOffset", EScriptName::Property},
    {"URZ_ConsoleSubsystem", "SuggestionPageSize", EScriptName::Property},
    {"URZ_ConsoleSubsystem", "HistoryOffset", EScriptName::Property},
    {"URZ_ConsoleSubsystem", "HistoryPageSize", EScriptName::Property},
    {"URZ_ConsoleSubsystem", "HistoryLineCount", EScriptName::Property},
    {"URZ_ConsoleSubsystem", "View", EScriptName::Property},
    {"URZ_ConsoleSubsystem", "InputLayer", EScriptName::Property},
    {"URZ_ConsoleSubsystem", "InputWidget", EScriptName::Property},
    {"URZ_ConsoleView", "Console", EScriptName::Property},
    {"URZ_ConsoleView", "SuggestionRegion", EScriptName::AssignableProperty},
    {"URZ_ConsoleView", "HistoryRegion", EScriptName::AssignableProperty},
    {"URZ_ConsoleView", "Preferences", EScriptName::Property},
    {"URZ_ConsoleView", "BindPreferences", EScriptName::Function},
    {"URZ_ConsoleView", "CreatePreferencesContent", EScriptName::Function},
    {"URZ_ConsoleView", "HandlePreferencesClicked", EScriptName::Function},
    {"URZ_ConsoleView", "GetCommonCommands", EScriptName::Function},
    {"URZ_ConsoleView", "GetCommonShortcut", EScriptName::Function},
    {"URZ_ConsoleView", "GetFavouriteShortcut", EScriptName::Function},
    {"URZ_ConsoleView", "GetUIToggleShortcut", EScriptName::Function},
    {"URZ_ConsoleView", "GetUIToggleLabel", EScriptName::Function},
    {"URZ_ConsoleView", "GetOutputColor", EScriptName::Function},
    {"URZ_ConsoleView", "GetRecordOutput", EScriptName::Function},
    {"URZ_ConsoleView", "LayoutToolbar", EScriptName::Function},
    {"URZ_ConsoleView", "ToggleUI", EScriptName::Override},
    {"URZ_ConsoleView", "DrawWidget", EScriptName::Override},
    {"URZ_ConsoleInputLayer", "FocusTarget", EScriptName::AssignableProperty},
    {"URZ_ConsoleInputLayer", "bIsModal", EScriptName::Property},
    {"URZ_ConsolePreferences", "GetView", EScriptName::Function},
    {"URZ_ConsolePreferences", "GetConsole", EScriptName::Function},
    {"URZ_ConsoleInput", "BindConsole", EScriptName::Function},
    {"URZ_ConsoleInput", "Console", EScriptName::Property},
    {"URZ_ConsoleResizeGrip", "BindConsole", EScriptName::Function},
    {"URZ_ConsoleSuggestionScroll", "BindConsole", EScriptName::Function},
    {"URZ_ConsoleOutputLabel", "SetContent", EScriptName::Function},
    {"URZ_ConsoleCommandLabel", "SetContent", EScriptName::Function},
    {"URZ_ConsoleReorderGrip", "SetRow", EScriptName::Function},
    {"URZ_ConsoleReorderGrip", "TakeDrop", EScriptName::Function},
    {"URZ_ConsoleRouteIcon", "SetRoute", EScriptName::Function},
    {"URZ_ConsoleExecuteButton", "bKeepOpenOnClick", EScriptName::Property},
    {"URZ_ConsoleSubsystem", "Toggle", EScriptName::Function},
    {"URZ_ConsoleSubsystem", "Close", EScriptName::Function},
    {"URZ_ConsoleSubsystem", "ApplyPanelPreferences", EScriptName::Function},
    {"URZ_ConsoleSubsystem", "SetPanelVisible", EScriptName::Function},
    {"URZ_ConsoleSubsystem", "SetSidePanels", EScriptName::Function},
    {"URZ_ConsoleSubsystem", "SetMaximized", EScriptName::Function},
    {"URZ_ConsoleSubsystem", "SetAutoCloseOnExecute", EScriptName::Function},
    {"URZ_ConsoleSubsystem", "SetAutoScrollToLatest", EScriptName::Function},
    {"URZ_ConsoleSubsystem", "Insert", EScriptName::Function},
    {"URZ_ConsoleSubsystem", "Select", EScriptName::Function},
    {"URZ_ConsoleSubsystem", "SelectHistory", EScriptName::Function},
    {"URZ_ConsoleSubsystem", "TimeAgo", EScriptName::Function},
    {"URZ_ConsoleSubsystem", "GetLog", EScriptName::Function},
    {"URZ_ConsoleSubsystem", "GetLogMessages", EScriptName::Function},
    {"URZ_ConsoleSubsystem", "GetLogRevision", EScriptName::Function},
    {"URZ_ConsoleSubsystem", "GetLogTail", EScriptName::Function},
    {"URZ_ConsoleSubsystem", "GetCommandIdentity", EScriptName::Function},
    {"URZ_ConsoleSubsystem", "IsFavourite", EScriptName::Function},
    {"URZ_ConsoleSubsystem", "ToggleFavourite", EScriptName::Function},
    {"URZ_ConsoleSubsystem", "MoveFavourite", EScriptName::Function},
    {"URZ_ConsoleSubsystem", "AddGroup", EScriptName::Function},
    {"URZ_ConsoleSubsystem", "RemoveGroup", EScriptName::Function},
    {"URZ_ConsoleSubsystem", "RenameGroup", EScriptName::Function},
    {"URZ_ConsoleSubsystem", "MoveGroup", EScriptName::Function},
    {"URZ_ConsoleSubsystem", "SetGroupCommands", EScriptName::Function},
    {"URZ_ConsoleEditorSettings", "GetBackgroundOpacity", EScriptName::Function},
    {"URZ_ConsoleEditorSettings", "GetCommandFeedbackDuration", EScriptName::Function},
    {"URZ_ConsoleEditorSettings", "GetMaxCommandFeedbackDuration", EScriptName::Function},
    {"URZ_ConsoleEditorSettings", "GetConsoleShortcut", EScriptName::Function},
    {"URZ_ConsoleEditorSettings", "GetDefaultConsoleShortcut", EScriptName::Function},
    {"URZ_ConsoleEditorSettings", "SetToggle", EScriptName::Function},
    {"URZ_ConsoleEditorSettings", "SetAutoCloseOnFocusLost", EScriptName::Function},
    {"URZ_ConsoleEditorSettings", "SetBackgroundOpacity", EScriptName::Function},
    {"URZ_ConsoleEditorSettings", "SetCommandFeedbackDuration", EScriptName::Function},
    {"URZ_ConsoleEditorSettings", "SetConsoleShortcut", EScriptName::Function},
    {"URZ_ConsoleEditorSettings", "FlushPreferences", EScriptName::Function},
    {"URZ_ConsoleThumbnail", "SetPreview", EScriptName::Function},
    {"URZ_ConsoleThumbnail", "SetOption", EScriptName::Function},
    {"URZ_ConsoleThumbnail", "SetOption", EScriptName::Override},
    {"FRZ_ConsolePreviewRow", "Label", EScriptName::Property},
    {"FRZ_ConsolePreviewRow", "Detail", EScriptName::Property},
    {"FRZ_ConsolePreviewRow", "Icon", EScriptName::Property},
    {"FRZ_ConsolePreviewRow", "Depth", EScriptName::Property},
    {"URZ_ConsolePreviewProvider", "Title", EScriptName::Property},
    {"URZ_ConsolePreviewProvider", "bUsesAsset", EScriptName::Property},
    {"URZ_ConsolePreviewProvider", "ThumbnailClass", EScriptName::Property},
    {"URZ_ConsolePreviewProvider", "Status", EScriptName::Property},
    {"URZ_ConsolePreviewProvider", "Rows", EScriptName::Property},
    {"URZ_ConsolePreviewProvider", "bComplete", EScriptName::Property},
    {"URZ_ConsolePreviewProvider", "bLimited", EScriptName::Property},
    {"URZ_ConsolePreviewProvider", "ResetPreview", EScriptName::Function},
    {"URZ_ConsolePreviewProvider", "BeginPreview", EScriptName::Function},
    {"URZ_ConsolePreviewProvider", "Add", EScriptName::Function},
    {"URZ_ConsolePreviewProvider", "Reset", EScriptName::Override},
    {"URZ_ConsolePreviewProvider", "BuildPreview", EScriptName::Override},
    {"URZ_ConsolePreviewProvider", "Update", EScriptName::Override},
    {"URZ_ConsolePreviewProvider", "CompactDetail", EScriptName::Override},
};
// A real variable for DescribeConsole to describe. It is a global, so it is registered before any
// test body runs, and its name has to match the one in DefinitionsScript. Its own default is 1
// while the script declares a default of 3, so the later check for "3" cannot pass by picking up
// the variable's value.
TAutoConsoleVariable<int32> CVarTwScriptLevel(TEXT("tw.Test.ScriptLevel"), 1, TEXT("A level that a script declaration describes."));

// Short names for types that head several rows of the table below. In each row the first member is
// the type that Self has in that row's statements.
constexpr const char* Command = "URZ_ConsoleCommandBuilder";
// The untyped base of the argument builders. Rows under it pass choices, examples and defaults as
// text, through ChoiceText, ExampleText and DefaultText, where the typed builders take a bool, an
// int or a float through Choice, Example and Default.
constexpr const char* Argument = "URZ_ConsoleArgumentBuilder";
// Each row pairs a type with statements in which Self is a value of that type. Rows reuse local
// names such as A, C and O with different types, so a row must be able to stand alone. Many
// handles are null because the rows are there to compile, not to do work. Assigning a chain to a
// typed handle checks its return types: RZ_ConsoleArgs::Int().Choice(5, "Five").Default(5) fits a
// URZ_ConsoleIntArgumentBuilder handle only if Choice and Default both return the int builder. A
// new row should likewise use the result of a call whose type matters.
const FScriptReachEntry ConsoleReach[] = {
    {Command, "URZ_ConsoleCommandBuilder@ C = Self.Name(\"tw.Test.X\").Help(\"Help\").Local().OnServer().HandlerManaged().Sensitive();"},
    {Command, "Self.Alias(\"X\", ERZ_ConsoleRoute::Inferred).AliasBool(\"XOn\", true, ERZ_ConsoleRoute::Local);"},
    {Command, "Self.Arg(FName(\"A\"), RZ_ConsoleArgs::String()).ArgProvider(FName(\"B\"), null).ExecuteByName(FName(\"Run\"));"},
    {Command, "Self.State(RZ_ConsoleState::Boolean(FName(\"S\")).Label(\"Label\").ReadByName(FName(\"Read\")).Category(ERZ_ConsoleStateCategory::DebugTools));"},
    {Argument, "URZ_ConsoleArgumentBuilder@ A = Self.ChoiceText(\"a\", \"A\").ExampleText(\"b\", \"B\").DefaultText(\"a\").OptionalOmitted();"},
    {Argument, "URZ_ConsoleArgumentBuilder@ A = Self.DependsOn(FName(\"Other\")).Examples(null).Range(0.0, 1.0);"},
    {Argument, "URZ_ConsoleArgumentBuilder@ A = RZ_ConsoleArgs::Inferred(); URZ_ConsoleArgumentBuilder@ B = RZ_ConsoleArgs::Custom(null);"},
    {"URZ_ConsoleStringArgumentBuilder", "URZ_ConsoleStringArgumentBuilder@ A = Self.Choice(\"x\", \"X\").Default(\"x\");"},
    {"URZ_ConsoleBoolArgumentBuilder", "URZ_ConsoleBoolArgumentBuilder@ A = RZ_ConsoleArgs::Bool().Choice(true, \"On\").Default(false);"},
    {"URZ_ConsoleIntArgumentBuilder", "URZ_ConsoleIntArgumentBuilder@ A = RZ_ConsoleArgs::Int().Choice(5, \"Five\").Default(5);"},
    {"URZ_ConsoleFloatArgumentBuilder", "URZ_ConsoleFloatArgumentBuilder@ A = RZ_ConsoleArgs::Float().Choice(0.5, \"Half\").Default(0.5);"},
    {"URZ_ConsoleStateContext", "Self.Boolean(true); Self.Unavailable(\"No world\");"},
    {"URZ_ConsoleRegistry", "URZ_ConsoleRegistry@ R = RZ_ConsoleRegistry::Get(); RZ_ConsoleRegistry::Execute(null, \"help\");"},
    {"URZ_ConsoleRegistry", "URZ_ConsoleCommandBuilder@ A = Self.DescribeConsole(\"stat\"); URZ_ConsoleCommandBuilder@ B = Self.SuggestConsole(\"stat\");"},
    {"URZ_ConsoleRegistry", "URZ_ConsoleCommandBuilder@ A = Self.ExecByName(null, FName(\"Ping\"));"},
    {"URZ_ConsoleRegistry", "URZ_ConsoleCommandBuilder@ A = Self.AbilitySystemAlias(\"stat\", null, FName(\"Grant\")).Origin(ERZ_ConsoleOrigin::Project);"},
    {"URZ_ConsoleSubsystem", "ERZ_ConsoleOrigin Origin = Self.GetCommandOrigin(\"help\"); FRZ_ConsoleOption O; bool bGame = O.Origin == ERZ_ConsoleOrigin::Project;"},
    {"URZ_ConsoleExecution", "Self.Write(\"Text\"); Self.Fail(\"Failed\"); Self.Defer(); Self.Complete();"},
    {"URZ_ConsoleDefinitions", "URZ_ConsoleDefinitions@ D = Self;"},
    {"URZ_ConsoleSubsystem", "URZ_ConsoleSubsystem@ S = RZ_ConsoleSubsystem::ForPlayer(null); Self.Execute(\"help\", \"Script\", false);"},
    {"URZ_ConsoleSubsystem", "Self.OpenView(); Self.SetInput(\"help\", -1); Self.UpdateSuggestions(); Self.Refresh(); Self.SubmitInput(true);"},
    {"URZ_ConsoleSubsystem", "int Count = Self.GetSuggestionCount(); Self.Select(0); Self.ApplySelectedSuggestion(true); Self.ToggleView();"},
    {"URZ_ConsoleSubsystem", "FString Line = Self.GetInput(); FString Hint = Self.GetHint(); bool bOpen = Self.IsViewOpen(); Self.CloseView();"},
    {"URZ_ConsoleEditorSettings", "bool bClose = Self.bAutoCloseOnExecute;"},
    {"URZ_ConsoleValueProvider", "FRZ_ConsoleValueContext Q; Q.Input = \"a\"; bool bRemote = Q.bRemoteValues; FName Type = Self.TypeId; bool bFilter = Self.bFilterByInput;"},
    {"URZ_ConsoleValueProvider", "FRZ_ConsoleOption O; O.Resolution = ERZ_ConsoleValueStatus::Missing; O.Identity = FName(\"A:B\"); UObject@ Loaded = RZ_ConsoleAssetValues::LoadedObject(O);"},
    {"URZ_ConsoleValueProvider", "array<FRZ_ConsoleOption>@ Options = RZ_ConsoleAssetValues::Enumerate(FPrimaryAssetType()); FRZ_ConsoleValueResult R; R.bValid = false;"},
    {"URZ_ConsoleSubsystem", "FString Route = Self.Describe(\"help\"); FString Context = Self.GetContext(); Self.Save();"},
    {"URZ_ConsoleThumbnail", "FRZ_ConsoleOption O; Self.SetOption(O); Self.SetPreview(O.Icon); Self.SetPreview(null);"},
    {"URZ_ConsoleStringArgumentBuilder", "URZ_ConsoleStringArgumentBuilder@ A = Self.Example(\"x\", \"X\"); URZ_ConsoleBoolArgumentBuilder@ B = RZ_ConsoleArgs::Bool().Example(true, \"On\");"},
    {"URZ_ConsoleIntArgumentBuilder", "URZ_ConsoleIntArgumentBuilder@ A = Self.Example(5, \"Five\"); URZ_ConsoleFloatArgumentBuilder@ B = RZ_ConsoleArgs::Float().Example(0.5, \"Half\");"},
    {"URZ_ConsoleRegistry", "array<UClass@> Types = Self.GetValueTypes(); UClass@ Type = Self.ValueType(FName(\"CommandGroup\"));"},
    {"URZ_ConsoleView", "URZ_ConsoleSubsystem@ C = Self.Console; Self.BindPreferences(null, null); UWidget@ P = Self.CreatePreferencesContent(); Self.HandlePreferencesClicked();"},
    {"URZ_ConsoleView", "FString A = Self.GetCommonShortcut(FName(\"Clear\")) + Self.GetFavouriteShortcut(0) + Self.GetUIToggleShortcut(ERZ_ConsoleUIToggle::Log) + Self.GetUIToggleLabel(ERZ_ConsoleUIToggle::Log);"},
    {"URZ_ConsoleView", "FLinearColor L = Self.GetOutputColor(ERZ_ConsoleOutputLevel::Error); FRZ_ConsoleRecord R; FRZ_ConsoleOutputMessage M = Self.GetRecordOutput(R, 0, 4); float H = Self.LayoutToolbar(null, null, 100);"},
    {"URZ_ConsoleView", "@Self.SuggestionRegion = null; @Self.HistoryRegion = null; UMenuAnchor@ A = Self.Preferences; array<FRZ_ConsoleCommonCommand>@ C = Self.GetCommonCommands(); Self.ToggleUI(1);"},
    {"URZ_ConsoleInputLayer", "@Self.FocusTarget = null; bool bModal = Self.bIsModal;"},
    {"URZ_ConsolePreferences", "URZ_ConsoleView@ V = Self.GetView(); URZ_ConsoleSubsystem@ C = Self.GetConsole();"},
    {"URZ_ConsoleInput", "Self.BindConsole(null); URZ_ConsoleResizeGrip@ G = null; URZ_ConsoleSuggestionScroll@ S = null; if (G !is null) G.BindConsole(null); if (S !is null) S.BindConsole(null, true);"},
    {"URZ_ConsoleOutputLabel", "FRZ_ConsoleOutputMessage M; Self.SetContent(M, true); URZ_ConsoleCommandLabel@ L = null; if (L !is null) L.SetContent(\"a\", \"b\", FLinearColor(), true, \"c\");"},
    {"URZ_ConsoleReorderGrip", "Self.SetRow(FName(\"Favourites\"), 0, \"help\"); array<FString> Rows; int I = Self.TakeDrop(Rows);"},
    {"URZ_ConsoleRouteIcon", "Self.SetRoute(\"Server\", FLinearColor()); URZ_ConsoleExecuteButton@ B = null; bool bKeep = B !is null && B.bKeepOpenOnClick;"},
    {"URZ_ConsoleSubsystem", "URZ_ConsoleView@ V = Self.View; URZ_ConsoleInputLayer@ L = Self.InputLayer; URZ_ConsoleInput@ I = Self.InputWidget;"},
    {"URZ_ConsoleSubsystem", "Self.Toggle(); Self.Close(); Self.SelectHistory(\"Id\"); FString Ago = RZ_ConsoleSubsystem::TimeAgo(\"\"); int Revision = Self.GetLogRevision();"},
    {"URZ_ConsoleSubsystem", "bool B = Self.bVisible || Self.bHintError || Self.bAutoCloseOnExecute; FString Line = Self.Input + Self.Hint;"},
    {"FRZ_ConsoleRecord", "FString C = Self.Command + Self.ResolvedCommand + Self.Route; array<FRZ_ConsoleOutputSpan> Spans = Self.OutputSpans; FRZ_ConsoleOutputSpan Span; int L = Span.Start + Span.Length;"},
    {"FRZ_ConsoleAliasOptions", "ERZ_ConsoleRoute R = Self.Route; FRZ_ConsoleArgumentRange Range; double M = Range.Minimum + Range.Maximum;"},
    {"URZ_ConsolePreviewProvider", "Self.ResetPreview(); FRZ_ConsoleValueContext C; FRZ_ConsoleOption O; Self.BeginPreview(C, O, null); Self.Add(\"L\", \"D\", 1);"},
    {"URZ_ConsolePreviewProvider", "bool B = Self.bComplete || Self.bLimited || Self.bUsesAsset; FString T = Self.Title + Self.Status; array<FRZ_ConsolePreviewRow> R = Self.Rows; UClass@ Thumb = Self.ThumbnailClass;"},
    {"FRZ_ConsolePreviewRow", "FString T = Self.Label + Self.Detail; int D = Self.Depth; URZ_ConsoleThumbnail@ Thumb = null; if (Thumb !is null) Thumb.SetPreview(Self.Icon);"},
};

// The test finds this class by name and checks what Define declared, so the strings here and the
// expectations there change together. Each chain works because every call in it hands back a
// builder: the Int chain is complete before Arg receives it, and Alias can follow Help on the
// command. The two aliases use different routes, Inferred and Server, so a route that was dropped
// or swapped would be noticed on the second one. Define has to stay const, or it would not
// override the native method.
const char* const DefinitionsScript = R"(
class UScriptConsoleDefinitions : URZ_ConsoleDefinitions
{
    void Define(URZ_ConsoleRegistry@ Registry) const override
    {
        Registry.DescribeConsole("tw.Test.ScriptLevel")
            .Help("The level scripts look at")
            .Alias("TwScriptLevelAlias", ERZ_ConsoleRoute::Inferred)
            .Arg(FName("Value"), RZ_ConsoleArgs::Int().Choice(1, "Low").Choice(3, "High").Default(3));
        Registry.ExecByName(TwScriptConsoleTestLibrary::GetReceiverClass(), FName("TwScriptPing"))
            .Alias("TwScriptPingAlias", ERZ_ConsoleRoute::Server);
    }
}
)";
}

// Checks names alone, with no signatures: the table says which member of which type scripts should
// see and in what way. The kind matters as much as the name. SetOption of URZ_ConsoleThumbnail is
// listed as both Function and Override, since scripts may call it and also replace it, and
// AssignableProperty marks the handles that the reach table assigns to, such as SuggestionRegion,
// while Preferences is a plain Property and is just read there.
TEST(ConsoleScripts, EveryNameTheConsoleGivesScriptsIsReachable)
{
    // The helper returns the names it could not reach, so success is an empty list. Comparing the
    // list itself, not its size, keeps the offending names in the compared value. A member that is
    // added for scripts is covered once it has a row in ConsoleNames.
    EXPECT_EQ(FindNamesScriptsCannotReach(ConsoleNames), TArray<FString>());
}

// Goes further than the name check: a statement compiles only if parameter types, return types,
// enumerators and implicit conversions fit too. It also touches members that ConsoleNames does not
// list, among them Sensitive, ForPlayer, OpenView and GetSuggestionCount, so the two tables
// complement each other and neither can be dropped in favour of the other.
TEST(ConsoleScripts, EveryNameTheDeclarationsGiveScriptsCompiles)
{
    // Each test that loads script text makes its own host, so module and class names used in one
    // test do not meet those of another.
    FScriptHost Host;
    // The first text names the module that the generated script is compiled as. One wrong row is
    // enough to make the result false, since the rows share a single script.
    EXPECT_TRUE(CompileScriptReach(Host, TEXT("ConsoleReach"), ConsoleReach));
}

// A script class's Define runs when the registry is built from it: its described variable with its
// alias, help and argument, and its exec alias with its route, are declared and valid.
TEST(ConsoleScripts, AScriptDefinitionsClassDeclaresCommands)
{
    // The host stays in scope to the end of the test. The Define that BuildFrom runs is code from
    // the module loaded into this host, so the host has to be alive at least until the registry is
    // built.
    FScriptHost Host;
    // An assertion, not an expectation: when the script does not compile there is no class to look
    // up and the remaining steps have nothing to work on. The script text is passed in directly as
    // the last argument, after the module name and the file name it goes by.
    ASSERT_TRUE(Host.LoadModuleSource(TEXT("ConsoleDefinitions"), TEXT("ConsoleDefinitions.as"), DefinitionsScript));
    // The lookup uses the class name exactly as the script spells it, with its leading U, unlike
    // the script's own call to the test library, which leaves that letter out.
    UClass* DefinitionsClass = Host.FindScriptClass(TEXT("UScriptConsoleDefinitions"));
    // A null class in the list below would leave the test checking the registry's handling of null
    // and not the script's declarations, so it stops here.
    ASSERT_NE(DefinitionsClass, nullptr);

    // Naming the classes builds a registry from just this one definitions class, where
    // URZ_ConsoleRegistry::Get takes no list. Whatever is found or reported below can then be
    // traced to DefinitionsScript.
    URZ_ConsoleRegistry* Registry = URZ_ConsoleRegistry::BuildFrom({DefinitionsClass});
    ASSERT_NE(Registry, nullptr);
    // BuildFrom gathers problems in Errors and still returns a registry, so a non-null result
    // alone does not mean that the declarations were accepted. The messages are joined into the
    // failure text, one to a line. This is an expectation so that the lookups below still run and
    // show which of the two declarations went wrong.
    EXPECT_TRUE(Registry->Errors.IsEmpty()) << *FString::Join(Registry->Errors, TEXT("\n"));
    // The search goes by the alias and not by the variable's name. Finding the builder this way
    // shows that the alias was entered in the registry, and the checks that follow show that it
    // leads to the right command.
    const URZ_ConsoleCommandBuilder* Level = Registry->FindCommand(TEXT("TwScriptLevelAlias"));
    ASSERT_NE(Level, nullptr);
    // A command can be present in the registry and still be marked invalid, so being found is not
    // enough.
    EXPECT_FALSE(Level->bInvalid);
    // The alias is an extra way in and does not replace the target: the builder found under
    // TwScriptLevelAlias still names the console variable that DescribeConsole was given.
    EXPECT_EQ(Level->TargetName, FString(TEXT("tw.Test.ScriptLevel")));
    EXPECT_EQ(Level->HelpText, FString(TEXT("The level scripts look at")));
    // A command keeps the names of its arguments apart from their builders. The script's single
    // Arg call has to add one entry to each array, so the name is compared here and the builder
    // count next.
    EXPECT_EQ(Level->ArgumentNames, (TArray<FName>{TEXT("Value")}));
    // Index 0 is read right after this, so the count is asserted first.
    ASSERT_EQ(Level->Arguments.Num(), 1);
    // Values are kept as text even when the script gave numbers: Choice(1, "Low") and Choice(3,
    // "High") become "1" and "3", in the order of the calls. The labels Low and High are not part
    // of this array.
    EXPECT_EQ(Level->Arguments[0]->Choices, (TArray<FString>{TEXT("1"), TEXT("3")}));
    // The default is optional, so that a missing default differs from one that is an empty text.
    // Default(3) on the int builder has to arrive as a set value holding "3", in the same text
    // form as the choices, which is what makes it comparable with the second of them.
    EXPECT_EQ(Level->Arguments[0]->DefaultValue, TOptional<FString>(FString(TEXT("3"))));
    // The script declared the alias in mixed case, yet its options have to be found under the
    // lower-case spelling. Code that looks up an alias typed by a player depends on this, whatever
    // capitals were used.
    EXPECT_TRUE(Level->AliasOptions.Contains(TEXT("twscriptlevelalias")));

    // The exec declaration is reached through its alias too. It comes from the same Define call as
    // the variable, so finding it also shows that one definitions class can declare more than one
    // command.
    const URZ_ConsoleCommandBuilder* Ping = Registry->FindCommand(TEXT("TwScriptPingAlias"));
    ASSERT_NE(Ping, nullptr);
    // The class made a round trip: from C++ to the script through GetReceiverClass, then back
    // through ExecByName. Comparing pointers shows that it is still the receiver's class and not,
    // say, the library that handed it over.
    EXPECT_EQ(Ping->ExecClass, UTwScriptConsoleReceiver::StaticClass());
    // The command stores the function by name next to its class, and together the two identify the
    // method. The name is the one registered with IMPLEMENT_CLASS.
    EXPECT_EQ(Ping->ExecFunction, FName(TEXT("TwScriptPing")));
    // Find gives a pointer to the stored options, or null when the alias has none. The first
    // command needed no more than Contains, because its route is not examined, but here the route
    // itself is read, so the pointer is asserted before use.
    const FRZ_ConsoleAliasOptions* PingAlias = Ping->AliasOptions.Find(TEXT("twscriptpingalias"));
    ASSERT_NE(PingAlias, nullptr);
    // The route belongs to the alias and not to the command, which is why it is read from the
    // alias options. The script passed Server here and Inferred for the other alias, so options
    // mixed up between the two would fail.
    EXPECT_EQ(PingAlias->Route, ERZ_ConsoleRoute::Server);

    // The native base declares nothing.
    const URZ_ConsoleRegistry* Empty = URZ_ConsoleRegistry::BuildFrom({URZ_ConsoleDefinitions::StaticClass()});
    // The alias is the one that was found a moment ago in the first registry. Getting null for it
    // shows that an unknown name gives null, and also that commands do not leak from one built
    // registry into the next.
    EXPECT_EQ(Empty->FindCommand(TEXT("TwScriptLevelAlias")), nullptr);
}

// A script cheat names its handler and its state's reader, methods it marks UFUNCTION: the registry
// finds them and accepts the handler's signature, and both run through the reflection as the
// runner and the state summary call them. Without
// the mark the method is no reflected function and the declaration is refused.
TEST(ConsoleScripts, AScriptCheatsHandlerIsAReflectedMethod)
{
    // Run adds Amount only when it receives an execution, so the counter shows whether both
    // arguments arrived: 4 with an execution makes Counted 0 + 4 = 4, while a null execution
    // leaves it at 0. The handler's parameters are the execution first and then the declared
    // argument, with int Amount matching RZ_ConsoleArgs::Int(). ReadCounting reports true while
    // Counted is 0, which later tells an untouched object from one that has run. The second class
    // also names Run as its handler, but lacks the UFUNCTION mark there.
    const char* const CheatScript = R"(
class UScriptCountCheat : URZ_ConsoleCheat
{
    void Define(URZ_ConsoleCommandBuilder@ Command) const override
    {
        Command.Name("tw.Test.ScriptCount").Arg(FName("Amount"), RZ_ConsoleArgs::Int()).Local().ExecuteByName(FName("Run"))
            .State(RZ_ConsoleState::Boolean(FName("Counting")).Label("Counting").ReadByName(FName("ReadCounting")));
    }
    UFUNCTION() void ReadCounting(URZ_ConsoleStateContext@ Context) const { Context.Boolean(Counted == 0); }
    UPROPERTY() int Counted = 0;
    UFUNCTION() void Run(URZ_ConsoleExecution@ Execution, int Amount) { Counted += Execution is null ? 0 : Amount; }
}
class UScriptUnmarkedCheat : URZ_ConsoleCheat
{
    void Define(URZ_ConsoleCommandBuilder@ Command) const override
    {
        Command.Name("tw.Test.ScriptUnmarked").Local().ExecuteByName(FName("Run"));
    }
    void Run(URZ_ConsoleExecution@ Execution) {}
}
)";
    // Run, ReadCounting and both Define methods are script code, called at different points down
    // to the last registry, so this host has to live through the whole test.
    FScriptHost Host;
    // Both classes have to compile, the unmarked one included. To the script compiler a method
    // without UFUNCTION is an ordinary method, so the refusal checked at the end comes from the
    // registry and not from loading the module.
    ASSERT_TRUE(Host.LoadModuleSource(TEXT("ConsoleCheats"), TEXT("ConsoleCheats.as"), CheatScript));
    // Only the properly marked class is looked up at this point. The other is fetched at the end
    // for a registry of its own.
    UClass* CheatClass = Host.FindScriptClass(TEXT("UScriptCountCheat"));
    ASSERT_NE(CheatClass, nullptr);
    // The list leaves out UScriptUnmarkedCheat although it sits in the same module. Adding it
    // would put its refusal into Errors and break the next expectation that there are none.
    const URZ_ConsoleRegistry* Registry = URZ_ConsoleRegistry::BuildFrom({CheatClass});
    ASSERT_NE(Registry, nullptr);
    EXPECT_TRUE(Registry->Errors.IsEmpty()) << *FString::Join(Registry->Errors, TEXT("\n"));
    // This command declares no alias, so it is looked up by the name that Define gave it. In the
    // cheat the builder comes in as a parameter and is named through Name, where a definitions
    // class asks the registry for its builders.
    const URZ_ConsoleCommandBuilder* Count = Registry->FindCommand(TEXT("tw.Test.ScriptCount"));
    ASSERT_NE(Count, nullptr);
    // The invalid mark is where a handler that is missing or has the wrong signature could show on
    // the command itself, so it is checked along with the error list.
    EXPECT_FALSE(Count->bInvalid);
    // The script passed just the name Run to ExecuteByName. The class to find it on is the cheat
    // class whose Define was running, and it has to be the script class itself, because the native
    // URZ_ConsoleCheat has no such method.
    EXPECT_EQ(Count->HandlerClass, CheatClass);
    EXPECT_EQ(Count->HandlerFunction, FName(TEXT("Run")));

    // C++ has no type for the script class, so the object is held through its native base and the
    // real class is passed at run time. This instance is separate from the class's default object,
    // a difference that the state check below relies on.
    URZ_ConsoleCheat* Cheat = NewObject<URZ_ConsoleCheat>(GetTransientPackage(), CheatClass);
    // A bare execution is enough, as Run does nothing with it beyond comparing it with null.
    URZ_ConsoleExecution* Execution = NewObject<URZ_ConsoleExecution>();
    // The call uses the function name stored in the registry, not a literal, so it tests the very
    // value that the command carries. The arguments follow the handler's parameter order, the
    // execution and then Amount. WasCalled tells a call that did not happen apart from one that
    // ran and had no effect, which the counter check covers.
    EXPECT_TRUE(ProcessEventWithArgs(Cheat, Count->HandlerFunction, Execution, 4).WasCalled());
    // Counted exists only in the script, so its value is reached through the property's place
    // inside the object. The UPROPERTY mark is what makes it findable by name, and the int32 here
    // has to match the script's int. The expected 4 is the initial 0 plus the 4 passed above.
    EXPECT_EQ(*CheatClass->FindPropertyByName(TEXT("Counted"))->ContainerPtrToValuePtr<int32>(Cheat), 4);
    // The state's reader, a const method, runs on the class's default object.
    ASSERT_EQ(Count->States.Num(), 1);
    // Read runs ReadCounting and returns the context that the reader filled in. The Cheat object
    // is not passed, so the reader cannot see its count of 4.
    const URZ_ConsoleStateContext* Read = Count->States[0]->Read(nullptr);
    // Checked before the value because a reader may also answer with Unavailable, and a context
    // without a value says nothing about the state.
    EXPECT_TRUE(Read->bHasValue);
    // The boolean is stored as text. On the default object Counted is still 0, so Counted == 0
    // gives "true", whereas the instance that ran holds 4 and would have given "false". The result
    // therefore shows both which object was read and that running the cheat did not change the
    // defaults.
    EXPECT_EQ(Read->Value, FString(TEXT("true")));

    // A registry of its own keeps this expected error away from the checks above. A refused
    // declaration does not stop the build: the registry still comes back, with the reason in
    // Errors.
    const URZ_ConsoleRegistry* Unmarked = URZ_ConsoleRegistry::BuildFrom({Host.FindScriptClass(TEXT("UScriptUnmarkedCheat"))});
    // The search is for a part of the message, so other text around it does not matter, but the
    // wording and the function name Run do: changing the registry's message means changing it
    // here. Other errors are tolerated, and the whole list is printed when the expected one is
    // absent.
    EXPECT_TRUE(Unmarked->Errors.ContainsByPredicate([](const FString& Error) { return Error.Contains(TEXT("Missing reflected function: Run")); }))
        << *FString::Join(Unmarked->Errors, TEXT("\n"));
}
