/*
 * Draws the callback subsystem's history and bindings with ImGui and lets a recorded callback be
 * emitted again. The history tab lists every record, while the state tab groups bindings and
 * records by category; both send their records through DrawRecords. Everything is read afresh from
 * the subsystem on each draw, and only ImGui remembers which headers are open.
 */
#include "Debug/RZ_CallbackDebugWindow.h"

#include "Misc/DateTime.h"
#include "RZ_CallbackSubsystem.h"
#include "UObject/UnrealType.h"

#include <imgui.h>

namespace
{
const ImVec4 PayloadTypeColour(243.0f / 255.0f, 156.0f / 255.0f, 18.0f / 255.0f, 1.0f);

// Holds copies rather than a reference to the record, because emitting may change the history
// array it lives in.
struct FRetrigger
{
    FGameplayTag Category;
    FInstancedStruct Payload;
};

// Draws the records (newest first); the pressed record is emitted once drawing is done, so that the
// history does not change under the loop.
template <typename FilterType>
void DrawRecords(URZ_CallbackSubsystem& Subsystem, FilterType&& Filter)
{
    TOptional<FRetrigger> Pending;
    const TArray<FRZ_CallbackHistoryRecord>& History = Subsystem.GetHistory();
    for (int32 Index = History.Num() - 1; Index >= 0; --Index)
    {
        const FRZ_CallbackHistoryRecord& Record = History[Index];
        if (!Filter(Record)) continue;
        // If more than one record reported a press in the same pass, the last one drawn would win.
        if (FRZ_CallbackDebugWindow::DrawHistoryRecord(Record)) Pending = FRetrigger{Record.Category, Record.Payload};
    }
    if (Pending) Subsystem.EmitCallback(Pending->Category, Pending->Payload);
}

// Memory must point to an instance of Type. ExcludeSuper limits the list to fields the struct
// declares itself, so inherited ones are not shown.
void DrawPayloadFields(const UScriptStruct& Type, const uint8* Memory)
{
    ImGui::Indent();
    for (TFieldIterator<FProperty> It(&Type, EFieldIteratorFlags::ExcludeSuper); It; ++It)
    {
        FString Value;
        It->ExportTextItem_Direct(Value, It->ContainerPtrToValuePtr<void>(Memory), nullptr, nullptr, 0);
        ImGui::Text("[%s]: %s", *It->GetName(), *Value);
    }
    ImGui::Unindent();
}

// Height of one row including the gap to the next: 13 units of text with 4 of spacing give 17, so
// a limit of 15 rows is 255.
float TextLineHeight()
{
    return ImGui::GetTextLineHeight() + ImGui::GetStyle().ItemSpacing.y;
}
}

// Returns true only in the frame in which the button is pressed. A closed header or a record
// without a payload type returns false, so neither can be retriggered.
bool FRZ_CallbackDebugWindow::DrawHistoryRecord(const FRZ_CallbackHistoryRecord& Record)
{
    // The timestamp counts seconds from the start of 1970 and only the time of day is shown: 3661
    // becomes 01:01:01. No time zone shift is applied.
    const FString Time = (FDateTime(1970, 1, 1) + FTimespan::FromSeconds(static_cast<double>(Record.Timestamp))).ToString(TEXT("%H:%M:%S"));
    // ImGui shows the text before "###" and builds the widget's id from the rest, so the record id
    // alone identifies the header.
    const FString Label = FString::Printf(TEXT("%s - %s [%d]###%d"), *Time, *Record.Category.ToString(), Record.BindingCount, Record.Id);
    if (!ImGui::CollapsingHeader(*Label, 0)) return false;
    const UScriptStruct* Type = Record.Payload.GetScriptStruct();
    if (!Type)
    {
        ImGui::TextUnformatted("Unable to deduce payload");
        return false;
    }
    ImGui::TextColored(PayloadTypeColour, "%s", *Type->GetName());
    // Places the button at a fixed distance from the right edge: in a window 500 wide it starts at
    // 417.5.
    ImGui::SameLine(ImGui::GetWindowWidth() - 82.5f);
    const bool bPressed = ImGui::Button(*FString::Printf(TEXT("Retrigger###Trigger%d"), Record.Id));
    DrawPayloadFields(*Type, Record.Payload.GetMemory());
    return bPressed;
}

void FRZ_CallbackDebugWindow::DrawHistoryTab(URZ_CallbackSubsystem& Subsystem)
{
    DrawRecords(Subsystem, [](const FRZ_CallbackHistoryRecord&) { return true; });
}

void FRZ_CallbackDebugWindow::DrawStateTab(URZ_CallbackSubsystem& Subsystem)
{
    for (const FGameplayTag& Category : Subsystem.GetNativeCallbackCategories())
    {
        const FString TagText = Category.ToString();
        if (!ImGui::CollapsingHeader(*TagText)) continue;
        ImGui::Indent();
        // The binding count stays outside the id, so an open header stays open when the number
        // changes. The tag in the id keeps the categories apart.
        const FString BindingsLabel = FString::Printf(TEXT("Bindings [%d]###Bindings%s"), Subsystem.GetBindingCount(Category), *TagText);
        if (ImGui::CollapsingHeader(*BindingsLabel))
        {
            ImGui::Indent();
            // The constraints apply only to the next window, so this has to come right before
            // BeginChild. The list then grows from one row to at most fifteen before it scrolls.
            ImGui::SetNextWindowSizeConstraints(ImVec2(0.0f, TextLineHeight()), ImVec2(FLT_MAX, TextLineHeight() * 15.0f));
            ImGui::BeginChild(*(FString(TEXT("BindingItems")) + TagText), ImVec2(0.0f, 0.0f), true, ImGuiWindowFlags_AlwaysAutoResize);
            for (const FRZ_CallbackBindingRecord& Binding : Subsystem.GetCallbackBindings())
            {
                if (Binding.Category != Category) continue;
                const UObject* Object = Binding.Object.Get();
                // When the bound object is gone, the recorded address is printed with "None" in
                // place of its name.
                const void* Address = Object ? static_cast<const void*>(Object) : Binding.BoundAddress;
                ImGui::Text("(%p) %s::%s", Address, Object ? *Object->GetName() : "None", *Binding.FunctionName.ToString());
            }
            // ImGui needs EndChild after every BeginChild, whatever that returned.
            ImGui::EndChild();
            ImGui::Unindent();
        }
        int32 Count = 0;
        // Counts exact category matches, as the filter below does, so the number agrees with the
        // rows listed; records of child tags are left out.
        for (const FRZ_CallbackHistoryRecord& Record : Subsystem.GetHistory()) Count += Record.Category == Category ? 1 : 0;
        const FString HistoryLabel = FString::Printf(TEXT("History [%d]###History%s"), Count, *TagText);
        if (ImGui::CollapsingHeader(*HistoryLabel))
        {
            ImGui::Indent();
            ImGui::SetNextWindowSizeConstraints(ImVec2(0.0f, TextLineHeight()), ImVec2(FLT_MAX, 300.0f));
            ImGui::BeginChild(*(FString(TEXT("HistoryItems")) + TagText), ImVec2(0.0f, 0.0f), true, ImGuiWindowFlags_AlwaysAutoResize);
            DrawRecords(Subsystem, [&Category](const FRZ_CallbackHistoryRecord& Record) { return Record.Category == Category; });
            ImGui::EndChild();
            ImGui::Unindent();
        }
        ImGui::Unindent();
    }
}
