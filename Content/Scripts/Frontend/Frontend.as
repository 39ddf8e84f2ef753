// The front end: the front-end map's game state runs the front-end flow, which shows the press-start
// screen and then the main screen on the menu layer of the player's root layout.

// The front-end map's game state: it carries the front-end flow, with the screens below.
class AFrontendGameState : AGameStateBase
{
    void ReceiveBeginPlay() override
    {
        UTarnwickFrontendStateComponent@ Flow =
            cast<UTarnwickFrontendStateComponent>(NewObject(Self, TarnwickFrontendStateComponent::StaticClass()));
        @Flow.PressStartScreenClass = FrontendPressStartScreen::StaticClass();
        @Flow.MainScreenClass = FrontendMainScreen::StaticClass();
        Flow.RegisterComponent();
    }
}

// A button showing one line of text.
class UFrontendButton : UTarnwickButtonBase
{
    void SetLabel(const FString&in Label)
    {
        UTextBlock@ Text = cast<UTextBlock>(WidgetTree.ConstructWidget(TextBlock::StaticClass(), FName("Label")));
        Text.SetText(FText(Label));
        @WidgetTree.RootWidget = Text;
    }
}

// A screen is a column of lines and buttons, top to bottom.
UVerticalBox@ FrontendColumn(UUserWidget@ Screen)
{
    UVerticalBox@ Found = cast<UVerticalBox>(Screen.WidgetTree.RootWidget);
    if (Found !is null) return Found;
    UVerticalBox@ Made = cast<UVerticalBox>(Screen.WidgetTree.ConstructWidget(VerticalBox::StaticClass(), FName("Column")));
    @Screen.WidgetTree.RootWidget = Made;
    return Made;
}

void AddFrontendLine(UUserWidget@ Screen, const FString&in Name, const FString&in Line)
{
    UTextBlock@ Text = cast<UTextBlock>(Screen.WidgetTree.ConstructWidget(TextBlock::StaticClass(), FName(Name)));
    Text.SetText(FText(Line));
    FrontendColumn(Screen).AddChild(Text);
}

UFrontendButton@ AddFrontendButton(UUserWidget@ Screen, const FString&in Name, const FString&in Label)
{
    UFrontendButton@ Button = cast<UFrontendButton>(Screen.WidgetTree.ConstructWidget(FrontendButton::StaticClass(), FName(Name)));
    Button.SetLabel(Label);
    FrontendColumn(Screen).AddChild(Button.Self);
    return Button;
}

// The press-start screen: the player starts with its button, which lets the flow go on.
class UFrontendPressStartScreen : UTarnwickActivatableWidget
{
    void OnInitialized() override
    {
        AddFrontendLine(Self, "Title", "TARNWICK");
        AddFrontendLine(Self, "Subtitle", "A gnome survival and building game");
        AddFrontendLine(Self, "Prompt", "Press Start to begin");
        UFrontendButton@ Start = AddFrontendButton(Self, "Start", "Start");
        Start.Self.OnButtonBaseClicked.AddUFunction(Self, FName("OnStartClicked"));
    }

    UFUNCTION() void OnStartClicked(UCommonButtonBase@ Button)
    {
        DeactivateWidget();
    }
}

// The main screen, where the front end ends.
class UFrontendMainScreen : UTarnwickActivatableWidget
{
    void OnInitialized() override
    {
        AddFrontendLine(Self, "Title", "TARNWICK");
        AddFrontendLine(Self, "Heading", "Main Menu");
        AddFrontendLine(Self, "Worlds", "Worlds are made and continued by the program's runs");
        AddFrontendLine(Self, "Help", "(tarnwick --help)");
    }
}
