// The root layout of every local player's screens. Its menu layer ("UI.Layer.Menu") holds the front
// end's press-start and main screens, one stack: the screen on top is the one shown.
class UGameLayout : UPrimaryGameLayout
{
    void OnInitialized() override
    {
        FGameplayTag Menu;
        Menu.TagName = FName("UI.Layer.Menu");
        RegisterLayer(Menu, cast<UCommonActivatableWidgetContainerBase>(NewObject(Self, CommonActivatableWidgetStack::StaticClass())));
    }
}
