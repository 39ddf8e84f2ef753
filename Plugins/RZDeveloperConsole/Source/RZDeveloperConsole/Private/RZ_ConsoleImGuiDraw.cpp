/*
 * Converts engine text and colours for Dear ImGui, paints the console's small controls, and
 * connects the console's input model to an ImGui text field. The helpers keep no state between
 * calls: scroll offsets, the active drag and the caret belong to the caller, which passes them in
 * and stores what comes back. The painting helpers append to the current window's draw list, so a
 * window must have been begun.
 */
#include "RZ_ConsoleImGuiDraw.h"

#include "ImGuiIntegration.h"
#include "RZ_ConsoleSubsystem.h"

#include <algorithm>

namespace RZ_ConsoleImGui
{
ImVec4 ToImGui(const FLinearColor& Color)
{
    return ImVec4(Color.R, Color.G, Color.B, Color.A);
}

std::string ToUtf8(const FString& Text)
{
    return std::string(TCHAR_TO_UTF8(*Text));
}

// Continuation bytes in UTF-8 have the form 10xxxxxx, so counting the other bytes counts
// characters. In "aéb", where é takes two bytes, the first 3 bytes hold 2 characters. A byte count
// past the end stops at the end.
int32 CharactersIn(const std::string& Text, int32 Bytes)
{
    int32 Count = 0;
    for (int32 Index = 0; Index < Bytes && Index < static_cast<int32>(Text.size()); ++Index)
    {
        if ((static_cast<unsigned char>(Text[Index]) & 0xC0) != 0x80) ++Count;
    }
    return Count;
}

// The inverse of CharactersIn. Seen grows only on a lead byte, thanks to the short circuit: in
// "aéb", character 2 is found at byte 3. A character number past the end gives the text's size.
int32 BytesOf(const std::string& Text, int32 Characters)
{
    int32 Seen = 0;
    for (int32 Index = 0; Index < static_cast<int32>(Text.size()); ++Index)
    {
        if ((static_cast<unsigned char>(Text[Index]) & 0xC0) != 0x80 && Seen++ == Characters) return Index;
    }
    return static_cast<int32>(Text.size());
}

void PaintRouteGlyph(int32 Kind, const ImVec4& Color, const ImVec2& Origin)
{
    struct FGlyphRect
    {
        float X, Y, W, H;
    };
    static constexpr FGlyphRect Server[] = {{2, 2, 14, 1.5f}, {2, 14.5f, 14, 1.5f}, {2, 3.5f, 1.5f, 11}, {14.5f, 3.5f, 1.5f, 11},
                                       {3.5f, 8.25f, 11, 1.5f}, {5, 5, 1.5f, 1.5f}, {5, 11.5f, 1.5f, 1.5f}};
    static constexpr FGlyphRect Local[] = {{2, 2, 14, 1.5f}, {2, 10.5f, 14, 1.5f}, {2, 3.5f, 1.5f, 7}, {14.5f, 3.5f, 1.5f, 7},
                                      {8.25f, 12, 1.5f, 2.5f}, {5, 14.5f, 8, 1.5f}};
    static constexpr FGlyphRect Other[] = {{2, 2, 14, 1.5f}, {2, 14.5f, 14, 1.5f}, {2, 3.5f, 1.5f, 11}, {14.5f, 3.5f, 1.5f, 11},
                                      {5, 8.25f, 1.5f, 1.5f}, {8.25f, 8.25f, 1.5f, 1.5f}, {11.5f, 8.25f, 1.5f, 1.5f}};
    ImDrawList* List = ImGui::GetWindowDrawList();
    const ImU32 Fill = ImGui::ColorConvertFloat4ToU32(Color);
    // Generic so that each array arrives with its own length; the three hold 7, 6 and 7
    // rectangles. Offsets run from 2 to 16, which leaves a margin of 2 in an 18 by 18 square.
    auto Paint = [&](const auto& Rects) {
        for (const FGlyphRect& Rect : Rects)
        {
            List->AddRectFilled(ImVec2(Origin.x + Rect.X, Origin.y + Rect.Y), ImVec2(Origin.x + Rect.X + Rect.W, Origin.y + Rect.Y + Rect.H), Fill);
        }
    };
    if (Kind == 1) Paint(Server);
    else if (Kind == 2) Paint(Local);
    else Paint(Other);
}

FFitted DrawFittedText(const FString& Text, const ImVec2& Min, float Width, float MinHeight, const ImVec4& Color)
{
    const std::string Utf8 = ToUtf8(Text);
    const ImVec2 Size = ImGui::CalcTextSize(Utf8.c_str());
    FFitted Fitted;
    Fitted.Scale = RZ_Console::FittedTextScale(Width, Size.x);
    // With no room for the text nothing is drawn, and the caller can tell by the scale.
    if (Fitted.Scale <= 0.0f) return Fitted;
    Fitted.Offset = RZ_Console::FittedTextOffset(MinHeight, Size.y, Fitted.Scale);
    Fitted.Height = RZ_Console::FittedTextHeight(MinHeight, Size.y, Fitted.Scale);
    ImDrawList* List = ImGui::GetWindowDrawList();
    // Text that is still too wide at its scale is cut here rather than running into the next
    // column; true keeps the enclosing clip in force as well.
    List->PushClipRect(Min, ImVec2(Min.x + Width, Min.y + Fitted.Height), true);
    List->AddText(ImGui::GetFont(), ImGui::GetFontSize() * Fitted.Scale, ImVec2(Min.x, Min.y + Fitted.Offset), ImGui::ColorConvertFloat4ToU32(Color), Utf8.c_str());
    List->PopClipRect();
    return Fitted;
}

// Returns an offset only while the bar is held and changes nothing itself, so the caller has to
// store the result. A list that fits on one page gets no bar.
TOptional<int32> DrawScrollBar(const char* Id, int32 Offset, int32 Page, int32 Total, const ImVec2& Min, float Height)
{
    if (Total <= Page || Height <= 0.0f) return {};
    const RZ_Console::FRZ_ConsoleScrollState State = RZ_Console::GetScrollState(Offset, Page, Total);
    // The bar is placed outside the normal flow, so the cursor is put back at the end to leave the
    // caller's layout unmoved.
    const ImVec2 Cursor = ImGui::GetCursorScreenPos();
    ImGui::SetCursorScreenPos(Min);
    ImGui::InvisibleButton(Id, ImVec2(ScrollBarWidth, Height));
    TOptional<int32> Scrolled;
    if (ImGui::IsItemActive())
    {
        // The thumb follows the pointer, centred on it.
        const float Fraction = (ImGui::GetIO().MousePos.y - Min.y) / Height - State.ThumbFraction * 0.5f;
        // On a bar 200 high with a quarter-length thumb, a pointer 100 down gives 0.5 - 0.125 =
        // 0.375 as the thumb's top. Near the top of the bar the fraction turns negative.
        Scrolled = RZ_Console::ScrollOffsetFor(Fraction, Page, Total);
    }
    ImDrawList* List = ImGui::GetWindowDrawList();
    List->AddRectFilled(Min, ImVec2(Min.x + ScrollBarWidth, Min.y + Height), ImGui::ColorConvertFloat4ToU32(ImVec4(0.10f, 0.13f, 0.16f, 1.0f)), 4.0f);
    const float Top = Min.y + State.OffsetFraction * Height;
    List->AddRectFilled(ImVec2(Min.x, Top), ImVec2(Min.x + ScrollBarWidth, Top + State.ThumbFraction * Height),
                        ImGui::ColorConvertFloat4ToU32(ImVec4(0.35f, 0.45f, 0.5f, 1.0f)), 4.0f);
    ImGui::SetCursorScreenPos(Cursor);
    return Scrolled;
}

// One button is both drag source and drop target. ActiveDrag is shared by the grips, so the grip
// under the pointer knows which row is being dragged.
void DrawReorderGrip(FRZ_ConsoleReorderGrip& Grip, TOptional<FRZ_ConsoleReorderGrip::FDrag>& ActiveDrag, ImVec2& OutMin, ImVec2& OutMax)
{
    constexpr float Width = 16.0f;
    constexpr float Height = 24.0f;
    const ImVec2 Min = ImGui::GetCursorScreenPos();
    ImGui::InvisibleButton("##Grip", ImVec2(Width, Height));
    OutMin = Min;
    OutMax = ImGui::GetItemRectMax();
    const bool bPointer = ImGui::IsItemHovered() || ImGui::IsItemActive();
    if (bPointer) ImGui::SetMouseCursor(ImGuiMouseCursor_Hand);
    if (ImGui::BeginDragDropSource())
    {
        // The source block runs on each frame of the drag, so the row is captured only once, at
        // the start.
        if (!ActiveDrag) ActiveDrag = Grip.BeginDrag();
        if (ActiveDrag)
        {
            // The payload serves to mark the drag's type; the target below reads the row from
            // ActiveDrag, not from these bytes.
            ImGui::SetDragDropPayload(ReorderPayload, &ActiveDrag->Index, sizeof(ActiveDrag->Index));
            ImGui::TextUnformatted(TCHAR_TO_UTF8(*ActiveDrag->Label));
        }
        ImGui::EndDragDropSource();
    }
    bool bOver = false;
    if (ActiveDrag && ImGui::BeginDragDropTarget())
    {
        // Accepting before delivery makes the payload available while it hovers, which lets
        // DragEnter light the grip; IsDelivery is true only when the button is let go.
        constexpr ImGuiDragDropFlags Flags = ImGuiDragDropFlags_AcceptBeforeDelivery | ImGuiDragDropFlags_AcceptNoDrawDefaultRect;
        if (const ImGuiPayload* Payload = ImGui::AcceptDragDropPayload(ReorderPayload, Flags))
        {
            bOver = Grip.DragEnter(*ActiveDrag);
            // The drop is only noted on the grip. The list that owns it collects it with TakeDrop
            // after its rows are drawn.
            if (Payload->IsDelivery()) Grip.Drop(*ActiveDrag);
        }
        ImGui::EndDragDropTarget();
    }
    // Without a leave event from ImGui, the highlight is cleared on each frame that has no
    // accepted drag over this grip.
    if (!bOver) Grip.DragLeave();
    // Six dots in two columns: amber under an accepted drop, white under the pointer.
    const ImVec4 Color = Grip.IsDropHover() ? ImVec4(1.0f, 0.75f, 0.2f, 1.0f) : bPointer ? ImVec4(1.0f, 1.0f, 1.0f, 1.0f) : ImVec4(0.35f, 0.45f, 0.5f, 1.0f);
    ImDrawList* List = ImGui::GetWindowDrawList();
    for (const float X : {4.0f, 9.0f})
    {
        for (const float Y : {5.0f, 10.0f, 15.0f})
        {
            List->AddRectFilled(ImVec2(Min.x + X, Min.y + Y), ImVec2(Min.x + X + 2.0f, Min.y + Y + 2.0f), ImGui::ColorConvertFloat4ToU32(Color));
        }
    }
}

// Call it before the rows are drawn. A leftover drag would make DrawReorderGrip skip BeginDrag and
// move the previous row the next time.
void ForgetEndedReorderDrag(TOptional<FRZ_ConsoleReorderGrip::FDrag>& ActiveDrag)
{
    const ImGuiPayload* Payload = ImGui::GetDragDropPayload();
    if (!Payload || !Payload->IsDataType(ReorderPayload)) ActiveDrag.Reset();
}

int InputCallback(ImGuiInputTextCallbackData* Data)
{
    FInputCallbackData& Self = *static_cast<FInputCallbackData*>(Data->UserData);
    if (Data->EventFlag == ImGuiInputTextFlags_CallbackCharFilter)
    {
        // Returning 1 drops the character. A custom filter replaces the console's own check for
        // swallowed characters.
        if (Self.Filter) return Self.Filter(Data->EventChar) ? 1 : 0;
        return Self.Console->TakeSwallowedCharacter() ? 1 : 0;
    }
    // One callback a frame: on Tab, Up or Down the completion or history one stands for the
    // per-frame one, so every kind shows the console's input.
    if (Self.Replacement)
    {
        // While the field is being edited ImGui holds its own copy of the text, so a replacement
        // has to go in through the callback data.
        Data->DeleteChars(0, Data->BufTextLen);
        Data->InsertChars(0, Self.Replacement->c_str());
        Data->CursorPos = Data->SelectionStart = Data->SelectionEnd = Self.ReplacementCaret;
        // Cleared so that a second callback in the same call does not insert it again.
        Self.Replacement = nullptr;
    }
    // A byte position; the caller turns it into characters with CharactersIn.
    Self.CaretBytes = Data->CursorPos;
    return 0;
}

void TakeInlineCompletion(URZ_ConsoleSubsystem& Console, const FString& Completion)
{
    ImGuiIO& IO = ImGui::GetIO();
    const int32 Right = FImGuiIntegration::ToImGuiKey(FKey(TEXT("Right")));
    // Only a plain Right accepts the completion; with a modifier the key keeps its editing
    // meaning.
    if (Completion.IsEmpty() || IO.KeyCtrl || IO.KeyShift || IO.KeyAlt || IO.KeySuper || !ImGui::IsKeyPressed(Right, true)) return;
    // Completion must be the console's current one, because a non-empty text is taken to mean that
    // a suggestion is selected.
    Console.Select(*Console.GetSuggestions().Selected);
    float& Held = IO.KeysDownDuration[Right];
    // A duration of zero means "just pressed" to ImGui. Nudging it above zero, or holding it at
    // the repeat delay, hides this press from the text field, so the caret does not move as well.
    Held = Held <= 0.0f ? 1.0e-6f : std::min(Held, IO.KeyRepeatDelay);
}

void DrawInlineCompletion(const std::string& Typed, const FString& Completion)
{
    // After the typed text, in the text colour times the completion's factor, clipped to the field;
    // a line longer than the field scrolls, and shows none.
    const ImVec2 Min = ImGui::GetItemRectMin();
    const ImVec2 Max = ImGui::GetItemRectMax();
    const ImGuiStyle& Style = ImGui::GetStyle();
    const float TypedWidth = ImGui::CalcTextSize(Typed.c_str()).x;
    // With a field from 100 to 500, a padding of 4 and typed text 392 wide, the text ends at 496,
    // which is the limit, so no completion is drawn.
    if (Min.x + Style.FramePadding.x + TypedWidth >= Max.x - Style.FramePadding.x) return;
    const ImVec4 Text = Style.Colors[ImGuiCol_Text];
    const ImVec4 Color(Text.x * 0.30f, Text.y * 0.53f, Text.z * 0.67f, Text.w * 0.65f);
    ImDrawList* List = ImGui::GetWindowDrawList();
    List->PushClipRect(Min, Max, true);
    List->AddText(ImVec2(Min.x + Style.FramePadding.x + TypedWidth, Min.y + Style.FramePadding.y), ImGui::ColorConvertFloat4ToU32(Color),
                  TCHAR_TO_UTF8(*Completion));
    List->PopClipRect();
}
}
