/*
 * Opens an SDL window with an OpenGL 3.3 context and runs ImGui's frames in it, driven by the
 * engine's begin and end of frame delegates. Open builds everything into a state object and keeps
 * it only on success; the destructor of that object undoes whatever was reached, so a failed Open
 * and a normal close share one path. Between BeginFrame and EndFrame other code may submit ImGui
 * content; EndFrame renders it, takes the screenshot if one is due and swaps the buffers. Finish
 * comes after the run and reports whether a requested screenshot exists.
 */
#include "ImGuiWindowHost.h"
#include "ImGuiWorldView.h"

#include "Containers/Ticker.h"
#include "ImGuiIntegration.h"
#include "ImGuiTextures.h"
#include "Misc/CoreDelegates.h"

#include <SDL.h>
#include <SDL_opengl.h>
#include <backends/imgui_impl_opengl3.h>
#include <backends/imgui_impl_sdl.h>
#include <stb_image_write.h>

#include <cstdlib>
#include <cstring>
#include <vector>

DEFINE_LOG_CATEGORY_STATIC(LogImGuiWindow, Log, All);

namespace
{
// An OpenGL texture of RGBA8 rows, top row first (as ImGui's vertices expect), linearly filtered.
ImTextureID UploadTexture(int32 Width, int32 Height, const TArray<uint8>& Rgba)
{
    GLuint Name = 0;
    glGenTextures(1, &Name);
    // A null id tells the cache that there is no texture; OpenGL does not use the name 0 for one
    // it generates.
    if (Name == 0) return nullptr;
    // The current binding is put back at the end, so an upload in the middle of other drawing does
    // not change what that drawing uses.
    GLint Previous = 0;
    glGetIntegerv(GL_TEXTURE_BINDING_2D, &Previous);
    glBindTexture(GL_TEXTURE_2D, Name);
    // No mipmaps are uploaded, and the default minifying filter would need them for the texture to
    // be complete.
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
    glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, Width, Height, 0, GL_RGBA, GL_UNSIGNED_BYTE, Rgba.GetData());
    glBindTexture(GL_TEXTURE_2D, static_cast<GLuint>(Previous));
    // The id is the OpenGL name itself carried in a pointer, not an address; FreeTexture turns it
    // back the same way.
    return reinterpret_cast<ImTextureID>(static_cast<intptr_t>(Name));
}

void FreeTexture(ImTextureID Id)
{
    const GLuint Name = static_cast<GLuint>(reinterpret_cast<intptr_t>(Id));
    glDeleteTextures(1, &Name);
}
}

// Owns the window, the contexts and the registrations. The pointers and flags record how far Open
// got, and the destructor undoes only those steps.
struct FImGuiWindowHost::FState
{
    FOptions Options;
    SDL_Window* Window = nullptr;
    SDL_GLContext GLContext = nullptr;
    ImGuiContext* Context = nullptr;
    bool bSDLStarted = false;
    bool bSDLBackEnd = false;
    bool bGLBackEnd = false;
    bool bTexturesInstalled = false;
    // Set at the first request to close, so that CloseRequested is broadcast once.
    bool bCloseRequested = false;
    // True from NewFrame to Render. It keeps BeginFrame and EndFrame paired when one of them is
    // called twice or out of turn.
    bool bInFrame = false;
    // Counts rendered frames and is raised before the screenshot test, so the first frame is
    // number 1.
    int32 FrameCount = 0;
    bool bScreenshotWritten = false;
    FString ScreenshotError;
    FDelegateHandle BeginFrameHandle;
    FDelegateHandle EndFrameHandle;

    // Tears down in reverse order of the start. The tickers and delegates go first, so that no
    // frame can begin while the rest is being taken apart.
    ~FState()
    {
        FImGuiWorldView::Stop();
        FCoreDelegates::GetOnBeginFrame().Remove(BeginFrameHandle);
        FCoreDelegates::GetOnEndFrame().Remove(EndFrameHandle);
        // Cleared only if it is still this window's context; one set by others since then stays.
        if (Context && FImGuiIntegration::GetContext() == Context) FImGuiIntegration::SetContext(nullptr);
        if (Context) ImGui::SetCurrentContext(Context);
        // The uploaded textures go while their context is still current.
        if (bTexturesInstalled) FImGuiTextureCache::Get().Shutdown();
        // The OpenGL back end deletes its own objects here and so needs the OpenGL context, which
        // is deleted further down.
        if (bGLBackEnd) ImGui_ImplOpenGL3_Shutdown();
        if (bSDLBackEnd) ImGui_ImplSDL2_Shutdown();
        if (Context) ImGui::DestroyContext(Context);
        if (GLContext) SDL_GL_DeleteContext(GLContext);
        if (Window) SDL_DestroyWindow(Window);
        if (bSDLStarted) SDL_Quit();
    }

    // What the window shows, bottom row last, as a PNG file.
    bool WriteScreenshot()
    {
        int Width = 0;
        int Height = 0;
        // The size in pixels, which can be larger than the window's size on a high-density
        // display.
        SDL_GL_GetDrawableSize(Window, &Width, &Height);
        if (Width <= 0 || Height <= 0)
        {
            ScreenshotError = TEXT("the window has no pixels");
            return false;
        }
        std::vector<unsigned char> Pixels(static_cast<size_t>(Width) * Height * 4);
        glPixelStorei(GL_PACK_ALIGNMENT, 1);
        // Reads the back buffer, so it has to run after rendering and before the swap, which
        // leaves the back buffer's content undefined.
        glReadBuffer(GL_BACK);
        glReadPixels(0, 0, Width, Height, GL_RGBA, GL_UNSIGNED_BYTE, Pixels.data());
        const size_t Row = static_cast<size_t>(Width) * 4;
        // OpenGL delivers the bottom row first and PNG wants the top row first. Rows are swapped
        // from the outside in: with 5 rows, 0 goes with 4, 1 with 3, and row 2 stays.
        for (int Y = 0; Y < Height / 2; ++Y)
        {
            std::swap_ranges(Pixels.begin() + Y * Row, Pixels.begin() + (Y + 1) * Row, Pixels.begin() + (Height - 1 - Y) * Row);
        }
        // Opaque: the frame buffer's alpha is whatever the clear and the blending left.
        for (size_t I = 3; I < Pixels.size(); I += 4) Pixels[I] = 255;
        if (!stbi_write_png(*Options.ScreenshotFile, Width, Height, 4, Pixels.data(), static_cast<int>(Row)))
        {
            ScreenshotError = FString::Printf(TEXT("could not write %s"), *Options.ScreenshotFile);
            return false;
        }
        UE_LOG(LogImGuiWindow, Display, TEXT("Screenshot written: %s (%dx%d, frame %d)"), *Options.ScreenshotFile, Width, Height, FrameCount);
        return true;
    }
};

FImGuiWindowHost::FImGuiWindowHost() = default;

FImGuiWindowHost::~FImGuiWindowHost() = default;

// Returns true at once when the window is already open, and the new options are then not used. On
// failure OutError holds the reason, and bOutNoDisplay tells a missing display from the other
// errors.
bool FImGuiWindowHost::Open(const FOptions& Options, FString& OutError, bool& bOutNoDisplay)
{
    bOutNoDisplay = false;
    if (State) return true;
    const char* Display = std::getenv("DISPLAY");
    const char* Wayland = std::getenv("WAYLAND_DISPLAY");
    // A variable that is set but empty counts as missing.
    if ((!Display || !*Display) && (!Wayland || !*Wayland))
    {
        bOutNoDisplay = true;
        OutError = TEXT("no display: -window needs X11 or Xvfb");
        return false;
    }
    auto Made = std::make_unique<FState>();
    Made->Options = Options;
    // A display that cannot be opened is no display: SDL would otherwise fall back to its offscreen
    // driver and show nothing (unless SDL_VIDEODRIVER asks for another driver).
    const char* Asked = std::getenv("SDL_VIDEODRIVER");
    const bool bDriverAsked = Asked && *Asked;
    if (!bDriverAsked) SDL_SetHint(SDL_HINT_VIDEODRIVER, "x11,wayland");
    // When this fails bSDLStarted is still false, so the destructor does not call SDL_Quit.
    if (SDL_Init(SDL_INIT_VIDEO | SDL_INIT_EVENTS) != 0)
    {
        bOutNoDisplay = true;
        OutError = FString::Printf(TEXT("no display: -window needs X11 or Xvfb (%s)"), SDL_GetError());
        return false;
    }
    Made->bSDLStarted = true;
    const char* Driver = SDL_GetCurrentVideoDriver();
    // Checks the driver SDL really chose, as a successful start alone does not prove that a
    // display was opened.
    if (!bDriverAsked && (!Driver || (std::strcmp(Driver, "x11") != 0 && std::strcmp(Driver, "wayland") != 0)))
    {
        bOutNoDisplay = true;
        OutError = FString::Printf(TEXT("no display: -window needs X11 or Xvfb (the display '%s' cannot be opened)"), Display ? Display : Wayland);
        SDL_Quit();
        // SDL has just been shut down, so the destructor of Made must not do it again.
        Made->bSDLStarted = false;
        return false;
    }
    // These attributes take effect when the window and context are created, so they have to be set
    // before both.
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_PROFILE_MASK, SDL_GL_CONTEXT_PROFILE_CORE);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MAJOR_VERSION, 3);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MINOR_VERSION, 3);
    SDL_GL_SetAttribute(SDL_GL_DOUBLEBUFFER, 1);
    Made->Window = SDL_CreateWindow(*Options.Title, SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, Options.Width, Options.Height,
                                    SDL_WINDOW_OPENGL | SDL_WINDOW_SHOWN);
    if (!Made->Window)
    {
        OutError = FString::Printf(TEXT("could not open a window: %s"), SDL_GetError());
        return false;
    }
    Made->GLContext = SDL_GL_CreateContext(Made->Window);
    if (!Made->GLContext)
    {
        OutError = FString::Printf(TEXT("could not make an OpenGL 3.3 context: %s"), SDL_GetError());
        return false;
    }
    SDL_GL_MakeCurrent(Made->Window, Made->GLContext);
    // Swapping does not wait for the display's refresh, so the window does not hold back the
    // engine's frame rate.
    SDL_GL_SetSwapInterval(0);
    IMGUI_CHECKVERSION();
    Made->Context = ImGui::CreateContext();
    ImGui::SetCurrentContext(Made->Context);
    // Window placement is not kept between runs; the debug windows remember what was open themselves.
    ImGui::GetIO().IniFilename = nullptr;
    ImGui::StyleColorsDark();
    Made->bSDLBackEnd = ImGui_ImplSDL2_InitForOpenGL(Made->Window, Made->GLContext);
    // The second back end is tried only after the first has started, so one test of bGLBackEnd
    // covers both.
    Made->bGLBackEnd = Made->bSDLBackEnd && ImGui_ImplOpenGL3_Init("#version 330 core");
    if (!Made->bGLBackEnd)
    {
        OutError = TEXT("could not start ImGui's SDL2 and OpenGL 3 back ends");
        return false;
    }
    FImGuiIntegration::SetContext(Made->Context);
    // Kept from here on, as no step below can make Open fail. The callbacks registered next go
    // through State.
    State = std::move(Made);
    // The upload functions call OpenGL directly, so they are installed only now that a context is
    // current.
    FImGuiTextureCache::Get().SetUploader({&UploadTexture, &FreeTexture});
    State->bTexturesInstalled = true;
    // The callbacks hold this host's address; they are removed by the state's destructor, which
    // runs with the host's own.
    State->BeginFrameHandle = FCoreDelegates::GetOnBeginFrame().AddLambda([this] { BeginFrame(); });
    State->EndFrameHandle = FCoreDelegates::GetOnEndFrame().AddLambda([this] { EndFrame(); });
    // The worlds' debug shapes and texts, seen through their player's view, under the windows.
    FImGuiWorldView::Start();
    return true;
}

// Handles the waiting events and starts an ImGui frame. Does nothing while a frame is already
// open.
void FImGuiWindowHost::BeginFrame()
{
    if (!State || State->bInFrame) return;
    ImGui::SetCurrentContext(State->Context);
    SDL_Event Event;
    while (SDL_PollEvent(&Event))
    {
        ImGui_ImplSDL2_ProcessEvent(&Event);
        // Closing the only window makes SDL send both a window event and SDL_QUIT; either one
        // counts, and the flag below turns them into a single broadcast.
        const bool bClosed = Event.type == SDL_QUIT ||
                             (Event.type == SDL_WINDOWEVENT && Event.window.event == SDL_WINDOWEVENT_CLOSE &&
                              Event.window.windowID == SDL_GetWindowID(State->Window));
        if (bClosed && !State->bCloseRequested)
        {
            State->bCloseRequested = true;
            CloseRequested.Broadcast();
        }
        if (Event.type == SDL_WINDOWEVENT && Event.window.windowID == SDL_GetWindowID(State->Window) &&
            (Event.window.event == SDL_WINDOWEVENT_FOCUS_LOST || Event.window.event == SDL_WINDOWEVENT_FOCUS_GAINED))
        {
            FocusChanged.Broadcast(Event.window.event == SDL_WINDOWEVENT_FOCUS_GAINED);
        }
    }
    // Fonts asked for since the last frame: the atlas goes to the renderer again (the first frame's
    // device objects upload it anyway).
    if (FImGuiIntegration::LoadRequestedFonts() && State->FrameCount > 0)
    {
        // Done before NewFrame, since ImGui's font atlas must not change while a frame is open.
        ImGui_ImplOpenGL3_DestroyFontsTexture();
        ImGui_ImplOpenGL3_CreateFontsTexture();
    }
    // The back ends go before ImGui::NewFrame, which reads the display size, time and input they
    // supply.
    ImGui_ImplOpenGL3_NewFrame();
    ImGui_ImplSDL2_NewFrame();
    ImGui::NewFrame();
    State->bInFrame = true;
    FImGuiIntegration::SetFrameInProgress(true);
}

// Closes the frame opened by BeginFrame and shows it; without an open frame it does nothing.
void FImGuiWindowHost::EndFrame()
{
    if (!State || !State->bInFrame) return;
    ImGui::SetCurrentContext(State->Context);
    // Cleared before Render, after which no more content may be submitted to this frame.
    FImGuiIntegration::SetFrameInProgress(false);
    State->bInFrame = false;
    ImGui::Render();
    const ImGuiIO& IO = ImGui::GetIO();
    // The viewport is in pixels: a display size of 1280x720 with a scale of 2 gives 2560x1440.
    glViewport(0, 0, static_cast<int>(IO.DisplaySize.x * IO.DisplayFramebufferScale.x),
               static_cast<int>(IO.DisplaySize.y * IO.DisplayFramebufferScale.y));
    glClearColor(0.10f, 0.12f, 0.14f, 1.0f);
    glClear(GL_COLOR_BUFFER_BIT);
    ImGui_ImplOpenGL3_RenderDrawData(ImGui::GetDrawData());
    // What this frame drew is on screen: the uploads of textures that are gone can go.
    FImGuiTextureCache::Get().Prune();
    ++State->FrameCount;
    // One attempt only: a written file or a recorded error rules out another. A ScreenshotFrame of
    // 0 does not match here and is left to Finish.
    const bool bShoot = !State->Options.ScreenshotFile.IsEmpty() && !State->bScreenshotWritten && State->ScreenshotError.IsEmpty() &&
                        State->Options.ScreenshotFrame > 0 && State->FrameCount == State->Options.ScreenshotFrame;
    if (bShoot) State->bScreenshotWritten = State->WriteScreenshot();
    SDL_GL_SwapWindow(State->Window);
}

// Settles the screenshot after the run. Returns true when none was asked for, otherwise whether it
// was written; on false GetScreenshotError gives the reason.
bool FImGuiWindowHost::Finish()
{
    if (!State || State->Options.ScreenshotFile.IsEmpty()) return true;
    if (State->Options.ScreenshotFrame == 0 && !State->bScreenshotWritten && State->ScreenshotError.IsEmpty())
    {
        // The last frame, drawn twice more by the frame's tickers and captured the second time: ImGui
        // sizes a window that fits its content in the frame it appears and shows it from the next.
        State->Options.ScreenshotFrame = State->FrameCount + 2;
        // After 100 frames the target is 102, so the second round meets EndFrame's test and takes
        // the picture.
        for (int32 Frame = 0; Frame < 2; ++Frame)
        {
            BeginFrame();
            // Runs between the two calls because the tickers submit their content into the open
            // frame; a step of 0 lets no time pass for them.
            FTSTicker::GetCoreTicker().Tick(0.0f);
            EndFrame();
        }
    }
    // Reached without a picture or an error when the run was too short, for instance 30 frames
    // with the screenshot set for frame 50.
    if (!State->bScreenshotWritten && State->ScreenshotError.IsEmpty())
    {
        State->ScreenshotError = FString::Printf(TEXT("the run ended after %d frames, before frame %d of the screenshot"), State->FrameCount,
                                                 State->Options.ScreenshotFrame);
    }
    return State->bScreenshotWritten;
}

int32 FImGuiWindowHost::GetFrameCount() const
{
    return State ? State->FrameCount : 0;
}

bool FImGuiWindowHost::WasScreenshotWritten() const
{
    return State && State->bScreenshotWritten;
}

const FString& FImGuiWindowHost::GetScreenshotError() const
{
    // Static, so that a reference to it stays valid after the return.
    static const FString None;
    return State ? State->ScreenshotError : None;
}
