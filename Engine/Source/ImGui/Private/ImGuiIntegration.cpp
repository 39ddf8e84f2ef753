/*
 * Holds the ImGui context shared by the process, a flag for its running frame and a list of
 * requested fonts. A font request is just an index into that list; LoadRequestedFonts later adds
 * the files to the current context's atlas between frames, and FindFont finds them there by a name
 * made from the index. FImGuiContextScope switches to the shared context for a block of code.
 * FImGuiOffscreenContext installs a context of its own as the shared one and keeps the flag in
 * step with its BeginFrame and EndFrame.
 */
#include "ImGuiIntegration.h"

#include "Misc/FileHelper.h"

#include <cstdio>
#include <cstring>

namespace
{
ImGuiContext* GContext = nullptr;
bool GFrameInProgress = false;

struct FKeyIndex
{
    const TCHAR* Name;
    int32 Index;
};

// Named keys with the scan codes the SDL back end fills io.KeysDown with.
const FKeyIndex NamedKeys[] = {
    {TEXT("Enter"), 40},        {TEXT("Escape"), 41},       {TEXT("BackSpace"), 42},    {TEXT("Tab"), 43},
    {TEXT("SpaceBar"), 44},     {TEXT("Delete"), 76},       {TEXT("Right"), 79},        {TEXT("Left"), 80},
    {TEXT("Down"), 81},         {TEXT("Up"), 82},           {TEXT("LeftControl"), 224}, {TEXT("LeftShift"), 225},
    {TEXT("LeftAlt"), 226},     {TEXT("LeftCommand"), 227}, {TEXT("RightControl"), 228}, {TEXT("RightShift"), 229},
    {TEXT("RightAlt"), 230},    {TEXT("RightCommand"), 231}, {TEXT("Zero"), 39},        {TEXT("One"), 30},
    {TEXT("Two"), 31},          {TEXT("Three"), 32},        {TEXT("Four"), 33},         {TEXT("Five"), 34},
    {TEXT("Six"), 35},          {TEXT("Seven"), 36},        {TEXT("Eight"), 37},        {TEXT("Nine"), 38},
    {TEXT("Tilde"), 53},
};
}

namespace
{
struct FFontRequest
{
    FString File;
    float SizePixels = 13.0f;
    // Set when the file cannot be read or the atlas refuses it. It is not cleared again, so a
    // failed request is not retried for any context.
    bool bUnreadable = false;
};

// Entries are added but not removed or reordered, so an index handed out by RequestFont stays
// valid for the life of the process.
TArray<FFontRequest>& FontRequests()
{
    static TArray<FFontRequest> Requests;
    return Requests;
}

// The name a requested font carries in an atlas ("tw-font-<index>").
void FontName(int32 Request, char (&Name)[40])
{
    // The array reference fixes the size at 40, the size of ImFontConfig::Name, which
    // LoadRequestedFonts passes in directly.
    std::snprintf(Name, sizeof(Name), "tw-font-%d", Request);
}

// TrueType and OpenType files (and collections) begin with one of these tags.
bool LooksLikeTrueType(const TArray<uint8>& Bytes)
{
    // The length check also keeps the four-byte comparisons inside the buffer. Nothing past the
    // tag is examined.
    if (Bytes.Num() < 12) return false;
    static constexpr uint8 Tags[][4] = {{0, 1, 0, 0}, {'t', 'r', 'u', 'e'}, {'O', 'T', 'T', 'O'}, {'t', 't', 'c', 'f'}};
    for (const auto& Tag : Tags)
    {
        if (std::memcmp(Bytes.GetData(), Tag, 4) == 0) return true;
    }
    return false;
}
} // namespace

int32 FImGuiIntegration::RequestFont(const FString& File, float SizePixels)
{
    TArray<FFontRequest>& Requests = FontRequests();
    for (int32 Index = 0; Index < Requests.Num(); ++Index)
    {
        // Asking again for the same file at the same positive size answers the earlier index, so
        // one font is not loaded twice.
        if (Requests[Index].File == File && Requests[Index].SizePixels == SizePixels) return Index;
    }
    return Requests.Add(FFontRequest{File, SizePixels > 0.0f ? SizePixels : 13.0f});
}

// Searches the current context's atlas, so one request can answer different fonts in different
// contexts, and null where it has not been loaded yet.
ImFont* FImGuiIntegration::FindFont(int32 Request)
{
    if (!ImGui::GetCurrentContext() || !FontRequests().IsValidIndex(Request)) return nullptr;
    char Name[40];
    FontName(Request, Name);
    for (ImFont* Font : ImGui::GetIO().Fonts->Fonts)
    {
        if (Font && Font->ConfigData && std::strcmp(Font->ConfigData->Name, Name) == 0) return Font;
    }
    return nullptr;
}

bool FImGuiIntegration::IsFontUnreadable(int32 Request)
{
    return FontRequests().IsValidIndex(Request) && FontRequests()[Request].bUnreadable;
}

bool FImGuiIntegration::LoadRequestedFonts()
{
    // ImGui locks the atlas between NewFrame and Render, so fonts cannot be added while the shared
    // context is inside a frame.
    if (!ImGui::GetCurrentContext() || (GFrameInProgress && ImGui::GetCurrentContext() == GContext)) return false;
    ImFontAtlas& Atlas = *ImGui::GetIO().Fonts;
    bool bChanged = false;
    TArray<FFontRequest>& Requests = FontRequests();
    for (int32 Index = 0; Index < Requests.Num(); ++Index)
    {
        FFontRequest& Request = Requests[Index];
        if (Request.bUnreadable || FindFont(Index)) continue;
        TArray<uint8> Bytes;
        if (!FFileHelper::LoadFileToArray(Bytes, *Request.File) || !LooksLikeTrueType(Bytes))
        {
            Request.bUnreadable = true;
            continue;
        }
        // The built-in font stays the default (the first one).
        if (Atlas.Fonts.empty()) Atlas.AddFontDefault();
        ImFontConfig Config;
        FontName(Index, Config.Name);
        Config.FontDataOwnedByAtlas = true;
        // The atlas owns this block and releases it with ImGui's allocator, so it must come from
        // IM_ALLOC. Bytes itself is gone at the end of the iteration.
        void* Data = IM_ALLOC(static_cast<size_t>(Bytes.Num()));
        std::memcpy(Data, Bytes.GetData(), static_cast<size_t>(Bytes.Num()));
        if (!Atlas.AddFontFromMemoryTTF(Data, Bytes.Num(), Request.SizePixels, &Config))
        {
            Request.bUnreadable = true;
            continue;
        }
        bChanged = true;
    }
    // True tells the caller that the atlas has new fonts and its texture must be built again
    // before the next frame.
    return bChanged;
}

ImGuiContext* FImGuiIntegration::GetContext()
{
    return GContext;
}

void FImGuiIntegration::SetContext(ImGuiContext* Context)
{
    GContext = Context;
    // With no context there is no frame, so the flag must not carry over to the next context that
    // is set.
    if (!Context) GFrameInProgress = false;
}

bool FImGuiIntegration::IsFrameInProgress()
{
    return GContext && GFrameInProgress;
}

void FImGuiIntegration::SetFrameInProgress(bool bInProgress)
{
    GFrameInProgress = bInProgress;
}

// Answers the index of the key in io.KeysDown, or -1 for a key without one. ImGuiShortcut refuses
// -1, so the result can go straight into a chord.
int32 FImGuiIntegration::ToImGuiKey(const FKey& Key)
{
    if (!Key.IsValid()) return -1;
    const FString Name = Key.ToString();
    // Letters A to Z are 4 to 29; F1 to F12 are 58 to 69.
    if (Name.Len() == 1 && Name[0] >= 'A' && Name[0] <= 'Z') return 4 + (Name[0] - 'A');
    // "F5" gives 57 + 5 = 62 and "F13" gives -1. The letter F alone has length 1 and was already
    // answered above as 4 + 5 = 9.
    if (Name.Len() >= 2 && Name.Len() <= 3 && Name[0] == 'F')
    {
        int32 Number = 0;
        for (int32 I = 1; I < Name.Len(); ++I)
        {
            if (Name[I] < '0' || Name[I] > '9') return -1;
            Number = Number * 10 + (Name[I] - '0');
        }
        return Number >= 1 && Number <= 12 ? 57 + Number : -1;
    }
    for (const FKeyIndex& Entry : NamedKeys)
    {
        if (std::strcmp(*Name, Entry.Name) == 0) return Entry.Index;
    }
    return -1;
}

bool ImGuiShortcut(const FImGuiKeyChord& Chord, EImGuiShortcutRouting Routing)
{
    if (!ImGui::GetCurrentContext() || Chord.Key < 0 || Chord.Key >= IM_ARRAYSIZE(ImGuiIO::KeysDown)) return false;
    const ImGuiIO& IO = ImGui::GetIO();
    // Modifiers must match exactly: a chord of Ctrl and S does not fire while Shift is held as
    // well.
    if (IO.KeyCtrl != Chord.bCtrl || IO.KeyShift != Chord.bShift || IO.KeyAlt != Chord.bAlt) return false;
    if (Routing == EImGuiShortcutRouting::Focused && !ImGui::IsWindowFocused(ImGuiFocusedFlags_RootAndChildWindows)) return false;
    // The false turns key repeat off, so holding the chord fires it once.
    return ImGui::IsKeyPressed(Chord.Key, false);
}

FImGuiContextScope::FImGuiContextScope(int32 /*PlayInstanceId*/) : Previous(ImGui::GetCurrentContext())
{
    // Without a shared context the current one stays as it is. The destructor puts Previous back
    // in either case, so nested scopes must end in reverse order.
    if (FImGuiIntegration::GetContext()) ImGui::SetCurrentContext(FImGuiIntegration::GetContext());
}

FImGuiContextScope::~FImGuiContextScope()
{
    ImGui::SetCurrentContext(Previous);
}

bool FImGuiContextScope::HasFrameInProgress() const
{
    // Both tests are needed: the flag describes the shared context, and another one may have been
    // made current inside the scope.
    return FImGuiIntegration::IsFrameInProgress() && ImGui::GetCurrentContext() == FImGuiIntegration::GetContext();
}

FImGuiOffscreenContext::FImGuiOffscreenContext(float Width, float Height)
    : Context(ImGui::CreateContext()), PreviousIntegrationContext(FImGuiIntegration::GetContext())
{
    // CreateContext does not replace a context that is already current, so the switch is made
    // explicitly.
    ImGui::SetCurrentContext(Context);
    ImGuiIO& IO = ImGui::GetIO();
    IO.DisplaySize = ImVec2(Width, Height);
    // Null names keep ImGui from reading or writing its settings and log files.
    IO.IniFilename = nullptr;
    IO.LogFilename = nullptr;
    unsigned char* Pixels = nullptr;
    int TexWidth = 0;
    int TexHeight = 0;
    // The pixels are not used. Asking for them builds the font atlas, which NewFrame requires when
    // no renderer back end does it.
    IO.Fonts->GetTexDataAsRGBA32(&Pixels, &TexWidth, &TexHeight);
    FImGuiIntegration::SetContext(Context);
}

FImGuiOffscreenContext::~FImGuiOffscreenContext()
{
    // If another context has been installed since, it stays the shared one and its frame flag is
    // left alone.
    if (FImGuiIntegration::GetContext() == Context)
    {
        FImGuiIntegration::SetFrameInProgress(false);
        FImGuiIntegration::SetContext(PreviousIntegrationContext);
    }
    ImGui::DestroyContext(Context);
}

ImGuiIO& FImGuiOffscreenContext::GetIO()
{
    ImGui::SetCurrentContext(Context);
    return ImGui::GetIO();
}

void FImGuiOffscreenContext::BeginFrame(float DeltaSeconds)
{
    ImGui::SetCurrentContext(Context);
    // This must come before NewFrame, which locks the atlas. Adding a font drops the built
    // texture, so it is fetched again.
    if (FImGuiIntegration::LoadRequestedFonts())
    {
        unsigned char* Pixels = nullptr;
        int TexWidth = 0;
        int TexHeight = 0;
        ImGui::GetIO().Fonts->GetTexDataAsRGBA32(&Pixels, &TexWidth, &TexHeight);
    }
    // ImGui expects a positive time step after its first frame, so zero or less becomes a sixtieth
    // of a second.
    ImGui::GetIO().DeltaTime = DeltaSeconds > 0.0f ? DeltaSeconds : 1.0f / 60.0f;
    ImGui::NewFrame();
    FImGuiIntegration::SetFrameInProgress(true);
}

void FImGuiOffscreenContext::EndFrame()
{
    ImGui::SetCurrentContext(Context);
    FImGuiIntegration::SetFrameInProgress(false);
    ImGui::Render();
}
