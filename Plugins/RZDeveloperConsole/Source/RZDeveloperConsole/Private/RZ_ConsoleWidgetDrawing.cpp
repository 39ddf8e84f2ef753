// The console's retained widgets drawn inside a script layout: each draws itself with Dear ImGui at
// the kit's cursor and takes its own pointer and keyboard input.

#include "RZ_ConsoleWidgetClasses.h"

#include "Components/TextBlock.h"
#include "Engine/Texture2D.h"
#include "ImGuiIntegration.h"
#include "ImGuiTextures.h"
#include "MMWidget.h"
#include "RZ_ConsoleImGuiDraw.h"
#include "RZ_ConsoleImGuiView.h"
#include "RZ_ConsoleStateWidget.h"
#include "RZ_ConsoleSubsystem.h"
#include "RZ_ConsoleThumbnail.h"

#include <imgui_stdlib.h>

#include <algorithm>

namespace
{
bool ConsoleWidgetsCanDraw()
{
    return ImGui::GetCurrentContext() && FImGuiIntegration::IsFrameInProgress();
}

// The input line's font (bold at 16 from the window's font file), asked for once; null until the
// window has loaded it or when it cannot be read.
ImFont* ConsoleWidgetsInputFont()
{
    static TOptional<int32> Request;
    if (!Request) Request = FImGuiIntegration::RequestFont(FRZ_ConsoleImGuiView::DefaultInputFontFile, FRZ_ConsoleImGuiView::InputFontSize);
    return FImGuiIntegration::FindFont(*Request);
}

// The drag of a reorder grip in flight, for every grip of the layout.
TOptional<FRZ_ConsoleReorderGrip::FDrag>& ConsoleWidgetsActiveDrag()
{
    static TOptional<FRZ_ConsoleReorderGrip::FDrag> Drag;
    return Drag;
}

float ConsoleWidgetsMeasure(const FString& Text)
{
    return ImGui::CalcTextSize(TCHAR_TO_UTF8(*Text)).x;
}

// Draws rich pieces at Origin, each in its style (Tagged: the style a tag names, else Plain), sizes
// relative to BaseSize (the window font's size), all scaled by Scale; records what it drew.
void ConsoleWidgetsDrawPieces(const TArray<FRZ_ConsoleRichPiece>& Pieces, const ImVec2& Origin, float Scale, float BaseSize,
                              const FRZ_ConsoleTextStyle& Plain, const TCHAR* StyleSet, TArray<FRZ_ConsoleDrawnRun>& OutDrawn)
{
    ImDrawList* List = ImGui::GetWindowDrawList();
    const float LineHeight = ImGui::GetTextLineHeight();
    for (const FRZ_ConsoleRichPiece& Piece : Pieces)
    {
        const TOptional<FRZ_ConsoleTextStyle> Tagged = Piece.Style.IsEmpty() ? TOptional<FRZ_ConsoleTextStyle>() : RZ_Console::FindTextStyle(StyleSet, Piece.Style);
        const FRZ_ConsoleTextStyle& Style = Tagged ? *Tagged : Plain;
        const float Size = ImGui::GetFontSize() * Style.Size / BaseSize * Scale;
        const ImVec2 At(Origin.x + Piece.X * Scale, Origin.y + (static_cast<float>(Piece.Line) * LineHeight + (ImGui::GetFontSize() - ImGui::GetFontSize() * Style.Size / BaseSize)) * Scale);
        List->AddText(ImGui::GetFont(), Size, At, ImGui::ColorConvertFloat4ToU32(RZ_ConsoleImGui::ToImGui(Style.Color)), TCHAR_TO_UTF8(*Piece.Text));
        OutDrawn.Add({Piece.Text, Tagged ? Piece.Style : FString(), Style.Color, Style.Size, Piece.X, Piece.Line, Scale});
    }
}

// The size wrapped pieces take: the widest line's end and the lines' height.
FVector2D ConsoleWidgetsPiecesSize(const TArray<FRZ_ConsoleRichPiece>& Pieces)
{
    float Width = 0.0f;
    for (const FRZ_ConsoleRichPiece& Piece : Pieces) Width = std::max(Width, Piece.X + ConsoleWidgetsMeasure(Piece.Text));
    const int32 Lines = Pieces.IsEmpty() ? 1 : Pieces.Last().Line + 1;
    return FVector2D(Width, static_cast<float>(Lines) * ImGui::GetTextLineHeight());
}

// No wrapping: lines break only at line breaks.
constexpr float ConsoleWidgetsNoWrap = 1.0e9f;

// A rich text's runs laid out line by line: each of its lines (split at line breaks) wrapped at
// WrapWidth, below the one before.
TArray<FRZ_ConsoleRichPiece> ConsoleWidgetsLayOut(const FString& Markup, float WrapWidth)
{
    TArray<TArray<FRZ_ConsoleRichRun>> Lines;
    Lines.AddDefaulted();
    for (const FRZ_ConsoleRichRun& Run : RZ_Console::ParseRichText(Markup))
    {
        TArray<FString> Segments;
        Run.Text.ParseIntoArray(Segments, TEXT("\n"), false);
        if (Segments.IsEmpty()) Segments.Add(FString());
        for (int32 Segment = 0; Segment < Segments.Num(); ++Segment)
        {
            if (Segment > 0) Lines.AddDefaulted();
            if (!Segments[Segment].IsEmpty()) Lines.Last().Add({Run.Style, Segments[Segment]});
        }
    }
    // Lines break between words only: a word wider than the width runs past it.
    float WidestWord = 0.0f;
    for (const TArray<FRZ_ConsoleRichRun>& Line : Lines)
    {
        for (const FRZ_ConsoleRichRun& Run : Line)
        {
            TArray<FString> Words;
            Run.Text.ParseIntoArray(Words, TEXT(" "), true);
            for (const FString& Word : Words) WidestWord = std::max(WidestWord, ConsoleWidgetsMeasure(Word));
        }
    }
    const float WrapAt = std::max(WrapWidth, WidestWord + 1.0f);
    TArray<FRZ_ConsoleRichPiece> Pieces;
    int32 FirstLine = 0;
    for (const TArray<FRZ_ConsoleRichRun>& Line : Lines)
    {
        TArray<FRZ_ConsoleRichPiece> Wrapped = RZ_Console::WrapRichText(Line, WrapAt, &ConsoleWidgetsMeasure);
        for (FRZ_ConsoleRichPiece& Piece : Wrapped)
        {
            Piece.Line += FirstLine;
            Pieces.Add(MoveTemp(Piece));
        }
        FirstLine = Pieces.IsEmpty() ? FirstLine + 1 : FMath::Max(FirstLine + 1, Pieces.Last().Line + 1);
    }
    return Pieces;
}
}

void URZ_ConsoleInput::DrawImmediate(const FMMImmediateArea& Area)
{
    if (!ConsoleWidgetsCanDraw()) return;
    URZ_ConsoleSubsystem* Live = Console.Get();
    if (!Live || !Live->IsViewOpen())
    {
        // Nothing to type into: the text as last shown.
        ImGui::TextDisabled("%s", TCHAR_TO_UTF8(*ShownText));
        bEditing = false;
        return;
    }
    // First, so that a taken completion is the input the field shows this frame.
    if (bEditing) RZ_ConsoleImGui::TakeInlineCompletion(*Live, Live->GetInlineCompletion());
    const FString Completion = bEditing ? Live->GetInlineCompletion() : FString();
    const FString& Input = Live->GetInput();
    const bool bConsoleChanged = !Input.Equals(LastShown, ESearchCase::CaseSensitive) || Live->GetCaret() != LastShownCaret;
    const std::string Wanted = RZ_ConsoleImGui::ToUtf8(Input);
    RZ_ConsoleImGui::FInputCallbackData Callback;
    Callback.Console = Live;
    // A character the view's shortcut consumed is dropped once; so are backspace and delete typed as
    // characters.
    Callback.Filter = [this, Live](unsigned int Character) {
        if (Live->TakeSwallowedCharacter()) SwallowNextCharacter();
        return !HandleCharacter(static_cast<TCHAR>(Character));
    };
    if (!bEditing) Buffer = Wanted;
    else if (bConsoleChanged)
    {
        Callback.Replacement = &Wanted;
        Callback.ReplacementCaret = RZ_ConsoleImGui::BytesOf(Wanted, Live->GetCaret());
    }
    const bool bTakeFocus = !bEditing && bFocusRequested;
    if (bTakeFocus) ImGui::SetKeyboardFocusHere();
    bFocusRequested = false;
    ImFont* Font = ConsoleWidgetsInputFont();
    if (Font) ImGui::PushFont(Font);
    ImGui::SetNextItemWidth(Area.Width > 0.0f ? Area.Width : -1.0f);
    ImGui::PushStyleColor(ImGuiCol_Text, ImVec4(1.0f, 1.0f, 1.0f, 1.0f));
    ImGui::InputText("##RZConsoleInput", &Buffer, RZ_ConsoleImGui::InputFlags, &RZ_ConsoleImGui::InputCallback, &Callback);
    ImGui::PopStyleColor();
    bEditing = ImGui::IsItemActive();
    bHasKeyboardFocus = bEditing || bTakeFocus;
    DrawnCompletion.Reset();
    if (bEditing && !Completion.IsEmpty() && Completion == Live->GetInlineCompletion())
    {
        RZ_ConsoleImGui::DrawInlineCompletion(Buffer, Completion);
        DrawnCompletion = Completion;
    }
    if (Font) ImGui::PopFont();
    // A consumed key press that typed nothing this frame drops nothing later.
    Live->TakeSwallowedCharacter();
    HandleKeyDown();
    if (bEditing)
    {
        const FString Typed = UTF8_TO_TCHAR(Buffer.c_str());
        const int32 Caret = RZ_ConsoleImGui::CharactersIn(Buffer, Callback.CaretBytes);
        if (!Typed.Equals(Input, ESearchCase::CaseSensitive) || Caret != Live->GetCaret()) Live->UpdateInputFromView(Typed, Caret);
    }
    // The console may be gone or closed by now (a run that closes the view is told after the layout).
    if (Console && Console->IsViewOpen())
    {
        LastShown = Console->GetInput();
        LastShownCaret = Console->GetCaret();
    }
}

void URZ_ConsoleInput::ReleaseSlateResources(bool bReleaseChildren)
{
    Buffer.clear();
    LastShown.Reset();
    LastShownCaret = -1;
    bEditing = false;
    Super::ReleaseSlateResources(bReleaseChildren);
}

void URZ_ConsoleOutputLabel::DrawImmediate(const FMMImmediateArea& Area)
{
    if (!ConsoleWidgetsCanDraw()) return;
    Drawn.Reset();
    bDrawnEllipsis = false;
    const float Width = std::max(Area.Width, 1.0f);
    TArray<FRZ_ConsoleRichPiece> Pieces = ConsoleWidgetsLayOut(Markup, bAutoWrap ? Width : ConsoleWidgetsNoWrap);
    if (!bAutoWrap && bEllipsis)
    {
        // Each line ends with an ellipsis where it would run past the width.
        const float Dots = ConsoleWidgetsMeasure(TEXT("..."));
        TArray<FRZ_ConsoleRichPiece> Cut;
        for (int32 Index = 0; Index < Pieces.Num(); ++Index)
        {
            FRZ_ConsoleRichPiece Piece = Pieces[Index];
            if (Piece.X + ConsoleWidgetsMeasure(Piece.Text) <= Width)
            {
                Cut.Add(Piece);
                continue;
            }
            while (!Piece.Text.IsEmpty() && Piece.X + ConsoleWidgetsMeasure(Piece.Text) + Dots > Width) Piece.Text.LeftChopInline(1);
            Piece.Text += TEXT("...");
            bDrawnEllipsis = true;
            Cut.Add(Piece);
            // The rest of this line is not shown.
            while (Index + 1 < Pieces.Num() && Pieces[Index + 1].Line == Piece.Line) ++Index;
        }
        Pieces = MoveTemp(Cut);
    }
    const ImVec2 Origin = ImGui::GetCursorScreenPos();
    const FVector2D Size = ConsoleWidgetsPiecesSize(Pieces);
    ImDrawList* List = ImGui::GetWindowDrawList();
    List->PushClipRect(Origin, ImVec2(Origin.x + Width, Origin.y + float(Size.Y)), true);
    ConsoleWidgetsDrawPieces(Pieces, Origin, 1.0f, DefaultStyle.Size, DefaultStyle, RZ_Console::OutputStyleSet, Drawn);
    List->PopClipRect();
    ImGui::Dummy(ImVec2(Width, float(Size.Y)));
}

void URZ_ConsoleCommandLabel::DrawImmediate(const FMMImmediateArea& Area)
{
    if (!ConsoleWidgetsCanDraw()) return;
    Drawn.Reset();
    const float Allotted = std::max(Area.Width, 0.0f);
    // A new width (or wrap flag) wraps the text again (at least 1 wide) or leaves it unwrapped.
    if (!bMeasured || Allotted != ArrangedWidth || (WrapWidth > 0.0f) != bWrap)
    {
        ArrangedWidth = Allotted;
        WrapWidth = bWrap ? std::max(Allotted, 1.0f) : 0.0f;
        bMeasured = true;
    }
    const float NameSize = RZ_Console::FindTextStyle(RZ_Console::CommandLabelStyleSet, TEXT("Name"))->Size;
    const TArray<FRZ_ConsoleRichPiece> Pieces = ConsoleWidgetsLayOut(Markup, WrapWidth > 0.0f ? WrapWidth : ConsoleWidgetsNoWrap);
    TextSize = ConsoleWidgetsPiecesSize(Pieces);
    Scale = RZ_Console::FittedTextScale(ArrangedWidth, float(TextSize.X));
    Height = RZ_Console::FittedTextHeight(MinHeight, float(TextSize.Y), Scale);
    if (Scale <= 0.0f)
    {
        Offset = 0.0f;
        ImGui::Dummy(ImVec2(Allotted, Height));
        return;
    }
    Offset = RZ_Console::FittedTextOffset(MinHeight, float(TextSize.Y), Scale);
    const ImVec2 Origin = ImGui::GetCursorScreenPos();
    ImDrawList* List = ImGui::GetWindowDrawList();
    List->PushClipRect(Origin, ImVec2(Origin.x + std::max(Allotted, 1.0f), Origin.y + Height), true);
    ConsoleWidgetsDrawPieces(Pieces, ImVec2(Origin.x, Origin.y + Offset), Scale, NameSize, DefaultStyle, RZ_Console::CommandLabelStyleSet, Drawn);
    List->PopClipRect();
    ImGui::Dummy(ImVec2(std::max(Allotted, 1.0f), Height));
}

void URZ_ConsoleReorderGrip::DrawImmediate(const FMMImmediateArea& Area)
{
    if (!ConsoleWidgetsCanDraw()) return;
    TOptional<FRZ_ConsoleReorderGrip::FDrag>& Drag = ConsoleWidgetsActiveDrag();
    RZ_ConsoleImGui::ForgetEndedReorderDrag(Drag);
    ImVec2 Min;
    ImVec2 Max;
    RZ_ConsoleImGui::DrawReorderGrip(Grip, Drag, Min, Max);
}

void URZ_ConsoleResizeGrip::DrawImmediate(const FMMImmediateArea& Area)
{
    if (!ConsoleWidgetsCanDraw()) return;
    const ImVec2 Start = ImGui::GetCursorScreenPos();
    const ImVec2 Size(std::max(Area.Width, 1.0f), Area.Height ? std::max(*Area.Height, 1.0f) : 6.0f);
    ImGui::InvisibleButton("##RZConsoleResizeGrip", Size);
    ImGui::GetWindowDrawList()->AddRectFilled(Start, ImVec2(Start.x + Size.x, Start.y + Size.y), ImGui::ColorConvertFloat4ToU32(ImVec4(0.18f, 0.24f, 0.30f, 1.0f)));
    if (ImGui::IsItemHovered() || ImGui::IsItemActive()) ImGui::SetMouseCursor(ImGuiMouseCursor_ResizeNS);
    const float PointerY = ImGui::GetIO().MousePos.y;
    if (ImGui::IsItemActivated())
    {
        if (Console) BindConsole(Console);
        Press(PointerY);
    }
    if (ImGui::IsItemActive()) Move(PointerY, 1.0f);
    if (ImGui::IsItemDeactivated()) Release();
}

bool URZ_ConsoleResizeGrip::IsDragging() const
{
    return Console && Console->IsResizingPanel();
}

void URZ_ConsoleResizeGrip::ReleaseSlateResources(bool bReleaseChildren)
{
    Release();
    Super::ReleaseSlateResources(bReleaseChildren);
}

void URZ_ConsoleRouteIcon::DrawImmediate(const FMMImmediateArea& Area)
{
    if (!ConsoleWidgetsCanDraw()) return;
    const ImVec2 Start = ImGui::GetCursorScreenPos();
    RZ_ConsoleImGui::PaintRouteGlyph(Kind, RZ_ConsoleImGui::ToImGui(Color), ImVec2(Start.x, Start.y + 2.0f));
    ImGui::Dummy(ImVec2(18.0f, 22.0f));
}

void URZ_ConsoleSuggestionScroll::DrawImmediate(const FMMImmediateArea& Area)
{
    if (!ConsoleWidgetsCanDraw()) return;
    Refresh();
    const float Height = Area.Height ? std::max(*Area.Height, 1.0f) : 120.0f;
    const ImVec2 Start = ImGui::GetCursorScreenPos();
    URZ_ConsoleSubsystem* Live = Console.Get();
    if (Live)
    {
        const int32 Offset = bForHistory ? Live->HistoryOffset : Live->SuggestionOffset;
        const int32 Page = bForHistory ? Live->HistoryPageSize : Live->SuggestionPageSize;
        const int32 Total = bForHistory ? Live->HistoryLineCount : Live->GetSuggestionCount();
        if (const TOptional<int32> Scrolled = RZ_ConsoleImGui::DrawScrollBar("##RZConsoleScroll", Offset, Page, Total, Start, Height))
        {
            (bForHistory ? Live->HistoryOffset : Live->SuggestionOffset) = *Scrolled;
            Refresh();
        }
    }
    ImGui::SetCursorScreenPos(Start);
    ImGui::Dummy(ImVec2(RZ_ConsoleImGui::ScrollBarWidth, Height));
}

void URZ_ConsoleExecuteButton::DrawImmediate(const FMMImmediateArea& Area)
{
    if (!ConsoleWidgetsCanDraw()) return;
    const UTextBlock* Caption = Cast<UTextBlock>(GetContent());
    const FString Label = Caption && !Caption->GetText().ToString().IsEmpty() ? Caption->GetText().ToString() : FString(TEXT("Run"));
    if (!ImGui::Button(TCHAR_TO_UTF8(*(Label + TEXT("##RZConsoleExecute")))) || !GetIsEnabled()) return;
    const bool bControl = ImGui::GetIO().KeyCtrl;
    TWeakObjectPtr<URZ_ConsoleExecuteButton> WeakThis(this);
    auto Deliver = [WeakThis, bControl] {
        if (URZ_ConsoleExecuteButton* Button = WeakThis.Get()) Button->HandleClickedWithModifiers(bControl, false);
    };
    if (Area.Owner) Area.Owner->DeliverAfterDraw(Deliver);
    else Deliver();
}

void URZ_ConsoleThumbnail::DrawImmediate(const FMMImmediateArea& Area)
{
    if (!ConsoleWidgetsCanDraw()) return;
    const FVector2D Box(Area.Width > 0.0f ? (Area.Height ? Area.Width : std::min(Area.Width, 20.0f)) : 20.0f, Area.Height ? *Area.Height : 20.0f);
    const ImVec2 Start = ImGui::GetCursorScreenPos();
    DrawnSize = FVector2D::ZeroVector;
    // Only textures with pixels the window could upload are drawn; a material has none here.
    const UTexture2D* Texture = DrawsImage() ? Cast<UTexture2D>(GetBrushResource()) : nullptr;
    if (const ImTextureID Id = FImGuiTextureCache::Get().Find(Texture))
    {
        const FVector2D Size = FitToBox(GetBrush().ImageSize, Box);
        const ImVec2 Min(Start.x + float(Box.X - Size.X) * 0.5f, Start.y + float(Box.Y - Size.Y) * 0.5f);
        ImGui::GetWindowDrawList()->AddImage(Id, Min, ImVec2(Min.x + float(Size.X), Min.y + float(Size.Y)));
        DrawnSize = Size;
    }
    ImGui::Dummy(ImVec2(float(Box.X), float(Box.Y)));
}
