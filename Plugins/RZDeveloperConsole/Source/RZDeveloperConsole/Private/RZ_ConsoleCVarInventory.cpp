/*
 * Takes a snapshot of the registered console variables, puts the project's own before the
 * engine's, and works out each row's details when they are asked for. GetInventory keeps one
 * shared snapshot and builds it anew when it is handed a different registry. BuildInventory first
 * indexes the declared command names, then collects the rows and sorts them by origin, a step that
 * needs that index. ClassifyRow later fills in a row's category, state builder and configured
 * default, once per row. The native defaults are a separate JSON document that is read at most
 * once.
 */
#include "RZ_ConsoleCVarInventory.h"

#include "Dom/JsonObject.h"
#include "HAL/IConsoleManager.h"
#include "Misc/ConfigCacheIni.h"
#include "Misc/FileHelper.h"
#include "Misc/Paths.h"
#include "ProfilingDebugging/CpuProfilerTrace.h"
#include "RZ_ConsoleRegistry.h"
#include "Serialization/JsonReader.h"
#include "Serialization/JsonSerializer.h"

namespace
{
// The console objects that belong to the project itself, lower case.
const TCHAR* const ProjectConsoleNames[] = {
    TEXT("bt.rebuildonscriptreload"), TEXT("bt.rebuildtrees"), TEXT("bt.trace.filter"), TEXT("building.debugdraw"),
    TEXT("building.debugdrawsnaptoother"), TEXT("building.debugdrawstability"), TEXT("building.debugdrawtargetsockets"),
    TEXT("craftingrecipes.printdata"), TEXT("craftingrecipes.printdiscovered"), TEXT("drone.canteleporttodrone"),
    TEXT("drone.follow.interpspeed"), TEXT("drone.follow.offsetrelativetotarget"), TEXT("drone.follow.offsetx"),
    TEXT("drone.follow.offsety"), TEXT("drone.follow.offsetz"), TEXT("drone.follow.searchradius"),
    TEXT("editorvalidator.maxassetschangedbyaheader"), TEXT("example.tw.examplevar.float"), TEXT("example.tw.examplevar.int"),
    TEXT("foliageparallelfor"), TEXT("gpad.defaultleftstickinnerdeadzone"), TEXT("gpad.defaultrightstickinnerdeadzone"),
    TEXT("impostorcollision.drawdebug"), TEXT("items.printdiscovered"), TEXT("ld.debugtracking"), TEXT("ld.disabledof"),
    TEXT("ld.exposuremaxev100"), TEXT("ld.exposureminev100"), TEXT("ld.overridepostprocessexposure"),
    TEXT("locations.debuglocationbounds"), TEXT("locations.enablestreaming"), TEXT("locations.enablestreamingineditorworld"),
    TEXT("locations.legacylevelassets"), TEXT("locations.uselegacylevels"), TEXT("playerstart.simulatespawnflow"), TEXT("portraitshow"),
    TEXT("tw.ai.aggressivestatedebug"), TEXT("tw.ai.aipathdebugenabled"), TEXT("tw.ai.animation.debugangletodestination"),
    TEXT("tw.ai.animation.debuglookat"), TEXT("tw.ai.attackinrange.debugmovetorange"), TEXT("tw.ai.charactermovement.showspline"),
    TEXT("tw.ai.debugcharacterclosetolocation"), TEXT("tw.ai.debugclosestactorwithitem"), TEXT("tw.ai.debugclosestfiresource"),
    TEXT("tw.ai.debugclosestlightsource"), TEXT("tw.ai.debugclosestresource"), TEXT("tw.ai.debugclosestsuspect"),
    TEXT("tw.ai.debuggroundlocation"), TEXT("tw.ai.debuglorecompendiumtriggertimers"), TEXT("tw.ai.debugrandompointfromcenter"),
    TEXT("tw.ai.debugrandompointinair"), TEXT("tw.ai.debugspawnitemininventory"), TEXT("tw.ai.debugspawnpoint"),
    TEXT("tw.ai.debugstashchest"), TEXT("tw.ai.disposition.difficulty"), TEXT("tw.ai.drawaicombattarget"), TEXT("tw.ai.drawconeofview"),
    TEXT("tw.ai.drawfollowtether"), TEXT("tw.ai.drawrequestfollowline"), TEXT("tw.ai.drawrunawaypoint"), TEXT("tw.ai.drawsearchsphere"),
    TEXT("tw.ai.drawtetherthreshold"), TEXT("tw.ai.logattackrange"), TEXT("tw.ai.logenterexit"),
    TEXT("tw.ai.mosstrollvisiontargetenabled"), TEXT("tw.ai.motive.debug"), TEXT("tw.ai.stoptovelkmovement"),
    TEXT("tw.ai.suspect.debugscore"), TEXT("tw.audio.debug"), TEXT("tw.audioroom.debug"), TEXT("tw.bark.spawn"),
    TEXT("tw.biomeweight.debug"), TEXT("tw.boat.debugbuoyancy"), TEXT("tw.boat.debugmovementtrail"), TEXT("tw.boat.debugoars"),
    TEXT("tw.boat.debugperformance"), TEXT("tw.boat.debugslope"), TEXT("tw.boat.debugwaves"), TEXT("tw.buff.ignoreallbuffs"),
    TEXT("tw.camera.debug"), TEXT("tw.camera.disabledistantfocus"), TEXT("tw.camera.springarm.debug"), TEXT("tw.climb.debug"),
    TEXT("tw.cold.debug"), TEXT("tw.combat.attack.cameradirection"), TEXT("tw.combat.friendlyfire.health"),
    TEXT("tw.combat.friendlyfire.knockback"), TEXT("tw.combat.friendlyfire.stamina"), TEXT("tw.combat.targetslot.debug"),
    TEXT("tw.construction.authoring"), TEXT("tw.construction.buildingdrone"), TEXT("tw.construction.convertlevelstructurestogrid"),
    TEXT("tw.construction.disablestability"), TEXT("tw.construction.dumpdesync"), TEXT("tw.construction.dumpinstanceregistry"),
    TEXT("tw.construction.dumpstructuregrid"), TEXT("tw.construction.free"), TEXT("tw.construction.logdiagnostics"),
    TEXT("tw.construction.makeunique"), TEXT("tw.construction.migrateinlinestructures"), TEXT("tw.construction.retryauthoringwriteback"),
    TEXT("tw.construction.saveplacedactorstolevel"), TEXT("tw.construction.setfoundation"),
    TEXT("tw.construction.slowoperationthresholdms"), TEXT("tw.construction.useinstancedstructures"),
    TEXT("tw.craftfromstorage.craftingsourceoverlapevents"), TEXT("tw.craftfromstorage.showinventoryconsumers"),
    TEXT("tw.debug.console.profilevalidation"), TEXT("tw.debug.console.toggle"), TEXT("tw.debugcamera"),
    TEXT("tw.debugmovementtrailcapsule"), TEXT("tw.debugmovementtraillength"), TEXT("tw.debugnavgrid"),
    TEXT("tw.debugtext.desiredpixeloffset"), TEXT("tw.debugtext.distancerenderthreshold"), TEXT("tw.demo.restrictrecipes"),
    TEXT("tw.demo.shownda"), TEXT("tw.devcheatspanel.enabled"), TEXT("tw.deviceprofile.console.framesynctype"),
    TEXT("tw.deviceprofile.console.targetfps"), TEXT("tw.deviceprofile.mobile.defaultframerate"),
    TEXT("tw.deviceprofile.mobile.maxframerate"), TEXT("tw.deviceprofile.mobile.overallqualitylimits"),
    TEXT("tw.deviceprofile.mobile.resolutionqualitylimits"), TEXT("tw.deviceprofile.mobile.resolutionqualityrecommendation"),
    TEXT("tw.dwelling.draw.ranges"), TEXT("tw.dwelling.draw.structures"), TEXT("tw.emms.hudvisibility"), TEXT("tw.emms.poc"),
    TEXT("tw.emms.popup"), TEXT("tw.emms.tab"), TEXT("tw.enemystamina.debugbg"), TEXT("tw.foliage.drawduplicateinstancelocations"),
    TEXT("tw.gameplay.debugdetectionattribute"), TEXT("tw.gameplay.debugdetectionstate"), TEXT("tw.grid.debugbounds"),
    TEXT("tw.grid.debugfilterbydistance"), TEXT("tw.gridfilter.aniso.peritemaccepted"), TEXT("tw.gridfilter.aniso.peritemall"),
    TEXT("tw.gridfilter.aniso.peritemrejected"), TEXT("tw.gridfilter.aniso.range"), TEXT("tw.gridfilter.aniso.segments"),
    TEXT("tw.gridfilter.aniso.show"), TEXT("tw.gridfilter.aniso.slices"), TEXT("tw.gridfilter.aniso.visualstartoffset"),
    TEXT("tw.grill.dumpmeshes"), TEXT("tw.heatfield.updateenabled"), TEXT("tw.hitfeedback.ragdollforcemultiplier"),
    TEXT("tw.identity.draw.avatars"), TEXT("tw.identity.draw.logical"), TEXT("tw.interactable.drawautopickuplines"),
    TEXT("tw.interactable.drawautopickupsphereradius"), TEXT("tw.interactable.logpoolstate"), TEXT("tw.interactable.logtargetchanges"),
    TEXT("tw.interactable.showfoliageactor"), TEXT("tw.interactable.showpoolstate"), TEXT("tw.interactable.showquery"),
    TEXT("tw.interactable.targetdata.diff"), TEXT("tw.interactable.targetdata.query"), TEXT("tw.loadingui.useimagetextstyle"),
    TEXT("tw.loadingui.usepaperstyle"), TEXT("tw.melee.combowhenharvesting"), TEXT("tw.melee.debug"), TEXT("tw.melee.debug.sphere"),
    TEXT("tw.mood.debug"), TEXT("tw.movement.debugmovementcue"), TEXT("tw.objlisttocollection"), TEXT("tw.onboarding.debug"),
    TEXT("tw.pcg.boost.enabled"), TEXT("tw.pcg.boost.frametimems"), TEXT("tw.pcg.boost.numgeneratingcomponents"),
    TEXT("tw.pcg.deactivateonlevelremoval"), TEXT("tw.pcg.holdclientruntimegenerationuntilseed"),
    TEXT("tw.pcg.holdruntimegenerationuntilfoliage"), TEXT("tw.pcg.regenerateearlyruntimecells"), TEXT("tw.pcgprofiler.csvdirectory"),
    TEXT("tw.pcgprofiler.discoveryintervalseconds"), TEXT("tw.pcgprofiler.dump"), TEXT("tw.pcgprofiler.enabled"),
    TEXT("tw.pcgprofiler.fingerprint"), TEXT("tw.pcgprofiler.fingerprintdump"), TEXT("tw.pcgprofiler.logeachgeneration"),
    TEXT("tw.pcgprofiler.reset"), TEXT("tw.pcgprofiler.writecsv"), TEXT("tw.pcgprofiler.writecsvonworldend"),
    TEXT("tw.ragdoll.showlaunchvector"), TEXT("tw.resource.visualizeemitlocationandbounds"), TEXT("tw.resource.visualizelaunch"),
    TEXT("tw.revel"), TEXT("tw.revel.assignbed"), TEXT("tw.revel.claimemptybeds"), TEXT("tw.revel.editor"), TEXT("tw.revel.feedback.log"),
    TEXT("tw.revel.spawnbed"), TEXT("tw.duvude.flower"), TEXT("tw.save.testing"), TEXT("tw.settings.applydeviceprofilesinpie"),
    TEXT("tw.settings.applyframeratesettingsinpie"), TEXT("tw.settings.applyfrontendperformanceoptionsinpie"),
    TEXT("tw.shelter.debug.backgroundwaitwarningseconds"), TEXT("tw.shelter.debug.playerwaitwarningseconds"),
    TEXT("tw.shelter.debug.warningintervalseconds"), TEXT("tw.shelter.debug.workwarningms"), TEXT("tw.shelter.workbudgetms"),
    TEXT("tw.simpleprocessing.debug"), TEXT("tw.skills.xpmultiplier"), TEXT("tw.sprint.sticky"), TEXT("tw.status.debugsheltered"),
    TEXT("tw.stealth.smokecloud.debug"), TEXT("tw.stealth.spyglass.debug"), TEXT("tw.stealth.stim.audio.show.all"),
    TEXT("tw.stealth.stim.audio.show.high"), TEXT("tw.stealth.stim.audio.show.low"), TEXT("tw.stealth.stim.audio.show.medium"),
    TEXT("tw.stealth.stim.visual.show"), TEXT("tw.stealthfoliage.debug"), TEXT("tw.stepup.debug"), TEXT("tw.stim.debughearingdistance"),
    TEXT("tw.stim.debugstims"), TEXT("tw.stim.disableallstims"), TEXT("tw.stream.listener.debug"), TEXT("tw.stt.showsmartobject"),
    TEXT("tw.stt.showsmartobjectdistance"), TEXT("tw.stt.showstatetree"), TEXT("tw.surroundingtrace.debug"), TEXT("tw.swimming.debug"),
    TEXT("tw.tasks.waitforallpcgtasks.fullpurgewhendone"), TEXT("tw.tasks.waitforallpcgtasks.gcbelowfreemb"),
    TEXT("tw.tasks.waitforallpcgtasks.gcminintervalseconds"), TEXT("tw.tasks.waitforallpcgtasks.gcthresholdmb"),
    TEXT("tw.tasks.waitforallpcgtasks.logintervalseconds"), TEXT("tw.tasks.waitforallpcgtasks.memorycheckintervalseconds"),
    TEXT("tw.tasks.waitforlocations.logintervalseconds"), TEXT("tw.tasks.waitforlocations.mode"),
    TEXT("tw.tasks.waitforlocations.timeoutseconds"), TEXT("tw.tasks.waitvoxellandscape.mode"),
    TEXT("tw.tasks.worldgenerationstage.writeprofilercsvatend"), TEXT("tw.time.debugemissivescale"), TEXT("tw.time.hour"),
    TEXT("tw.time.showdebugdata"), TEXT("tw.time.showtimeofdaywidget"), TEXT("tw.time.timespeedscale"), TEXT("tw.tokensystem.bank.debug"),
    TEXT("tw.tokensystem.remainingtokens.debug"), TEXT("tw.ui.hidefloaterwidget"), TEXT("tw.ui.islookingatui"),
    TEXT("tw.voxel.holdstatesuntilfoliage"), TEXT("tw.voxel.stampties.dumplabels"), TEXT("tw.voxel.stampties.ignorehash"),
    TEXT("tw.voxel.stampties.maxlogged"), TEXT("tw.voxel.stampties.maxprobes"), TEXT("tw.voxel.stampties.mode"),
    TEXT("tw.voxel.stampties.probehalfextentcm"), TEXT("tw.voxel.stampties.probespacingcm"), TEXT("tw.voxel.terrainprobe.centerx"),
    TEXT("tw.voxel.terrainprobe.centery"), TEXT("tw.voxel.terrainprobe.dumpdirectory"), TEXT("tw.voxel.terrainprobe.dumplabel"),
    TEXT("tw.voxel.terrainprobe.enabled"), TEXT("tw.voxel.terrainprobe.halfextentcm"), TEXT("tw.voxel.terrainprobe.layerpath"),
    TEXT("tw.voxel.terrainprobe.metadatapaths"), TEXT("tw.voxel.terrainprobe.run"), TEXT("tw.voxel.terrainprobe.spacingcm"),
    TEXT("tw.wildwhistle.debug"), TEXT("tw.worlddebug.cachemap"), TEXT("tw.worlddebug.tracelegendhover"), TEXT("tw.zipline.debug"),
    TEXT("r.raytracing.scene.compactinstances"), TEXT("revealalllore"), TEXT("reveallore"), TEXT("runeforceglow"),
    TEXT("runelogassignments"), TEXT("runesetclaimedstate"), TEXT("runeshowdistance"), TEXT("runeshowruneoverlapbox"),
    TEXT("rz.callbacksystem.typecallbackpayloads"), TEXT("rz.campsite.forcestreaming"), TEXT("rz.campsite.streamingupdateinterval"),
    TEXT("rz.debugworldbounds"), TEXT("rz.exportudimtexturesourceaudit"), TEXT("rz.fogofwar.revealfogofwar"), TEXT("rz.pcg.capture"),
    TEXT("rz.proximityspawning.budget.dropstuckrequests"), TEXT("rz.proximityspawning.budget.stallcheckinterval"),
    TEXT("rz.proximityspawning.budget.stuckrequestthreshold"), TEXT("rz.proximityspawning.updateintervalseconds"),
    TEXT("rz.proximityspawnmanager.cellsampleradius"), TEXT("rz.proximityspawnmanager.cellsize"),
    TEXT("rz.proximityspawnmanager.maxspawnattemptspercell"), TEXT("rz.saveload.overridecurrentversion"),
    TEXT("rz.showloadingscreenreason"), TEXT("rz.ui.visibilitysubsystem.add"), TEXT("rz.ui.visibilitysubsystem.remove"),
    TEXT("spatialloading.debuggrid"), TEXT("vorby.wixlet.showimguidemowindow")
};

// The set is built on the first call and kept until the program ends. Its entries are copied as
// they stand in the table, so a new name must be written there in lower case, the form the lookup
// uses.
const TSet<FString>& ProjectConsoleNameSet()
{
    static const TSet<FString> Names = [] {
        TSet<FString> Set;
        for (const TCHAR* Name : ProjectConsoleNames) Set.Add(FString(Name));
        return Set;
    }();
    return Names;
}

// One row of the prefix table: names that begin with the prefix, in any case, belong to the
// category.
struct FCategoryPrefix
{
    const TCHAR* Prefix;
    ERZ_ConsoleStateCategory Category;
};

// The first matching prefix decides; the longer prefixes come before the shorter ones they extend.
const FCategoryPrefix CategoryPrefixes[] = {
    {TEXT("sg."), ERZ_ConsoleStateCategory::Scalability},
    {TEXT("t."), ERZ_ConsoleStateCategory::Scalability},
    {TEXT("r."), ERZ_ConsoleStateCategory::Rendering},
    {TEXT("ShowFlag."), ERZ_ConsoleStateCategory::Rendering},
    {TEXT("au."), ERZ_ConsoleStateCategory::Audio},
    {TEXT("Audio."), ERZ_ConsoleStateCategory::Audio},
    {TEXT("net."), ERZ_ConsoleStateCategory::Networking},
    {TEXT("p.Net"), ERZ_ConsoleStateCategory::Networking},
    {TEXT("gc."), ERZ_ConsoleStateCategory::Scalability},
    {TEXT("s."), ERZ_ConsoleStateCategory::Scalability},
    {TEXT("Slate."), ERZ_ConsoleStateCategory::DebugTools},
    {TEXT("Gizmos."), ERZ_ConsoleStateCategory::DebugTools},
    {TEXT("ld."), ERZ_ConsoleStateCategory::Rendering},
    {TEXT("tw.Material"), ERZ_ConsoleStateCategory::Rendering},
    {TEXT("tw.Render"), ERZ_ConsoleStateCategory::Rendering},
    {TEXT("tw.Audio"), ERZ_ConsoleStateCategory::Audio},
    {TEXT("tw.Net"), ERZ_ConsoleStateCategory::Networking},
    {TEXT("tw.Debug"), ERZ_ConsoleStateCategory::DebugTools},
    {TEXT("tw."), ERZ_ConsoleStateCategory::Gameplay},
    {TEXT("Drone."), ERZ_ConsoleStateCategory::Gameplay},
    {TEXT("Locations."), ERZ_ConsoleStateCategory::Gameplay},
    {TEXT("RZ.FogOfWar."), ERZ_ConsoleStateCategory::Gameplay},
    {TEXT("RZ.Campsite."), ERZ_ConsoleStateCategory::Gameplay},
    {TEXT("ai."), ERZ_ConsoleStateCategory::Gameplay},
    {TEXT("p."), ERZ_ConsoleStateCategory::Gameplay},
    {TEXT("AbilitySystem."), ERZ_ConsoleStateCategory::Gameplay},
    {TEXT("Gameplay."), ERZ_ConsoleStateCategory::Gameplay},
};

// Holder of the one inventory that callers share.
struct FSharedInventory
{
    // Null until the first request for an inventory.
    TSharedPtr<FRZ_ConsoleCVarInventory> Inventory;
};

// A function-local static, so the holder is created on first use and does not depend on the order
// in which static objects of different source files are set up.
FSharedInventory& SharedInventory()
{
    static FSharedInventory Shared;
    return Shared;
}

// Finds the command declared under a variable's name, in any case. The index stores positions in
// the registry's command list, not pointers, so both the registry and the position are checked
// before use. The result is null for an undeclared name, for an inventory without a registry and
// for a position that the list no longer has.
const URZ_ConsoleCommandBuilder* DeclaredCommand(const FRZ_ConsoleCVarInventory& Inventory, const FString& Name)
{
    const URZ_ConsoleRegistry* Registry = Inventory.Registry.Get();
    const int32* Index = Registry ? Inventory.DeclaredNames.Find(Name.ToLower()) : nullptr;
    if (!Index || !Registry->Commands.IsValidIndex(*Index)) return nullptr;
    return Registry->Commands[*Index].Get();
}

// The origin decided by a declaration's explicit word, else by the project's name list.
ERZ_ConsoleOrigin OriginOf(const FRZ_ConsoleCVarInventory& Inventory, const FString& Name)
{
    const URZ_ConsoleCommandBuilder* Command = DeclaredCommand(Inventory, Name);
    if (Command && Command->CommandOrigin.IsSet()) return Command->CommandOrigin.GetValue();
    return RZ_Console::IsProjectConsoleName(Name) ? ERZ_ConsoleOrigin::Project : ERZ_ConsoleOrigin::Unreal;
}

// Adds one row for each registered console variable, in the order the console manager visits them.
// Only what has to be read from the variable itself is taken here; origin, category and configured
// default wait for ClassifyRow, which keeps this pass over a long list short.
void TakeRows(FRZ_ConsoleCVarInventory& Inventory)
{
    IConsoleManager::Get().ForEachConsoleObjectThatStartsWith(
        FConsoleObjectVisitor::CreateLambda([&Inventory](const TCHAR* Name, IConsoleObject* Object) {
            // Console commands are visited too; they are not variables, so this gives null and
            // they are left out.
            IConsoleVariable* Variable = Object ? Object->AsVariable() : nullptr;
            // The console manager can keep an object after it was unregistered, for instance when
            // its module was unloaded. The flag marks such variables, and they get no row.
            if (!Variable || Variable->TestFlags(ECVF_Unregistered)) return;
            FRZ_ConsoleCVarRow& Row = Inventory.Rows.AddDefaulted_GetRef();
            Row.Name = Name;
            // The flags are a copy from this moment. A later change of the variable's flags does
            // not reach the row.
            Row.Flags = static_cast<uint32>(Variable->GetFlags());
            // The set-by bits are zero as long as nothing has overridden the value given at
            // construction, so the current value is still the original one and can be recorded.
            // Once a config file, the console or code has set the variable, that original can no
            // longer be read from it, and the field is left alone.
            if (Variable->AsVariableFloat() && (Row.Flags & ECVF_SetByMask) == 0) Row.ConstructorFloat = Variable->GetFloat();
        }),
        TEXT(""));
}

// Every project row before every engine row: each engine row from the front is exchanged with the
// last project row from the back.
void ProjectRowsFirst(FRZ_ConsoleCVarInventory& Inventory)
{
    // Works in place and does not keep the order within a group. With E for engine and P for
    // project, E1 P1 E2 P2 has E1 and P2 exchanged, giving P2 P1 E2 E1; the front then steps over
    // P1, meets the back at E2, and the work is done.
    TArray<FRZ_ConsoleCVarRow>& Rows = Inventory.Rows;
    int32 Front = 0;
    int32 Back = Rows.Num() - 1;
    auto IsProject = [&](int32 Index) { return OriginOf(Inventory, Rows[Index].Name) == ERZ_ConsoleOrigin::Project; };
    while (true)
    {
        while (Front < Back && IsProject(Front)) ++Front;
        while (Back > Front && !IsProject(Back)) --Back;
        // Also ends the work at once for an empty list, where Back starts at -1, and for a single
        // row.
        if (Front >= Back) return;
        // Here Front stands on an engine row and Back on a project row, so one exchange puts both
        // on their right side and neither has to be looked at again.
        Swap(Rows[Front], Rows[Back]);
        ++Front;
        --Back;
    }
}
} // namespace

namespace RZ_Console
{
// Ignores the case of the given name: "TW.Camera.Debug" is found as "tw.camera.debug". Only whole
// names count, so a new variable under a known prefix is not a project name until it is listed.
bool IsProjectConsoleName(const FString& Name)
{
    return ProjectConsoleNameSet().Contains(Name.ToLower());
}

// Counts the distinct names; one listed twice in the table would count once.
int32 NumProjectConsoleNames()
{
    return ProjectConsoleNameSet().Num();
}

// Decides by flags first, then by the start of the name. It needs no registry and no declaration,
// so it also serves as the fallback for a declared state that names no category.
ERZ_ConsoleStateCategory StateCategoryOf(const FString& Name, uint32 Flags)
{
    // A scalability flag outranks the name: a variable starting with "r." that carries the flag is
    // filed under Scalability, not Rendering.
    if ((Flags & (ECVF_Scalability | ECVF_ScalabilityGroup)) != 0) return ERZ_ConsoleStateCategory::Scalability;
    // The order of the table matters. "tw.audio.debug" reaches "tw.Audio" before the general "tw."
    // and becomes Audio, while "tw.climb.debug" matches none of the narrower entries and becomes
    // Gameplay. A longer prefix placed after "tw." would never be reached.
    for (const FCategoryPrefix& Entry : CategoryPrefixes)
    {
        if (Name.StartsWith(Entry.Prefix, ESearchCase::IgnoreCase)) return Entry.Category;
    }
    // Names without a known prefix end here, for example "reveallore".
    return ERZ_ConsoleStateCategory::Other;
}

// Builds a new snapshot and leaves the shared one alone. A null registry is allowed: there are
// then no declared names, and the project's name list alone decides each origin.
TSharedRef<FRZ_ConsoleCVarInventory> BuildInventory(URZ_ConsoleRegistry* Registry)
{
    TRACE_CPUPROFILER_EVENT_SCOPE_STR("DeveloperConsoleStateInventory");
    TSharedRef<FRZ_ConsoleCVarInventory> Inventory = MakeShared<FRZ_ConsoleCVarInventory>();
    Inventory->Registry = Registry;
    if (Registry)
    {
        for (int32 Index = 0; Index < Registry->Commands.Num(); ++Index)
        {
            const URZ_ConsoleCommandBuilder* Command = Registry->Commands[Index];
            // Null commands and commands without a name are passed over. FindOrAdd keeps an entry
            // that already exists, so when two declarations share a name, differing at most in
            // case, the first one in the registry is the one found later.
            if (Command && !Command->CommandName.IsEmpty()) Inventory->DeclaredNames.FindOrAdd(Command->CommandName.ToLower(), Index);
        }
    }
    TakeRows(*Inventory);
    // Has to follow both steps above: it reorders the collected rows, and it asks for each row's
    // origin, which a declaration found through DeclaredNames can decide.
    ProjectRowsFirst(*Inventory);
    return Inventory;
}

// Callers with the same registry share one inventory, so a row classified for one of them is ready
// for the next. The registry's identity is the only thing compared: a variable registered after
// the build appears once a different registry is passed in, not before.
TSharedRef<FRZ_ConsoleCVarInventory> GetInventory(URZ_ConsoleRegistry* Registry)
{
    FSharedInventory& Shared = SharedInventory();
    if (!Shared.Inventory || Shared.Inventory->Registry.Get() != Registry) Shared.Inventory = BuildInventory(Registry).ToSharedPtr();
    // A shared reference must not be null; the line above makes sure of that by building the
    // inventory when there is none.
    return TSharedRef<FRZ_ConsoleCVarInventory>(Shared.Inventory);
}

// Fills in the row on the first call and returns it as it is on later ones. The row should come
// from the inventory passed with it, since the declarations are looked up there.
const FRZ_ConsoleCVarRow& ClassifyRow(FRZ_ConsoleCVarRow& Row, const FRZ_ConsoleCVarInventory& Inventory)
{
    if (Row.bClassified) return Row;
    const URZ_ConsoleCommandBuilder* Command = DeclaredCommand(Inventory, Row.Name);
    // An origin stated by a declaration counts even if the command is marked invalid; the invalid
    // mark only keeps its states from being used below.
    Row.Origin = OriginOf(Inventory, Row.Name);
    Row.Category = StateCategoryOf(Row.Name, Row.Flags);
    if (Command && !Command->bInvalid)
    {
        for (URZ_ConsoleStateBuilder* State : Command->States)
        {
            // Only valid states that stand for a console variable apply. The loop does not stop at
            // the first, so with several of them the last one supplies both the builder and the
            // category.
            if (!State || !State->bValid || State->Kind != ERZ_ConsoleStateKind::CVar) continue;
            Row.StateBuilder = State;
            // The fallback is worked out again instead of keeping Row.Category, because an earlier
            // state in this loop may have put its own category there.
            Row.Category = State->StateCategory.IsSet() ? State->StateCategory.GetValue() : StateCategoryOf(Row.Name, Row.Flags);
        }
    }
    // Looks for the variable in the ConsoleVariables section of the engine ini. Without an entry,
    // or before the config system exists, ConfiguredDefault stays unset, which keeps "not
    // configured" apart from a configured value.
    FString Configured;
    if (GConfig && GConfig->GetString(TEXT("ConsoleVariables"), *Row.Name, Configured, GEngineIni)) Row.ConfiguredDefault = Configured;
    // From here on the row is final: a later edit of the ini or of a declaration shows only in a
    // newly built inventory.
    Row.bClassified = true;
    return Row;
}

// The static object remembers the document, so all callers share one load. The content directory
// is taken on the first call, which must therefore come after the project's paths are known. The
// result is null if the file could not be read or parsed.
TSharedPtr<FJsonObject> LoadNativeDefaults()
{
    static FRZ_ConsoleNativeDefaults Defaults(FPaths::ProjectContentDir());
    return Defaults.Load();
}
} // namespace RZ_Console

TSharedPtr<FJsonObject> FRZ_ConsoleNativeDefaults::Load()
{
    if (bAttempted) return Document;
    // Set before the read and not after it, so a missing or broken file is tried once and not
    // again on every call; later calls return the same null document.
    bAttempted = true;
    FString Text;
    if (!FFileHelper::LoadFileToString(Text, FPaths::Combine(ContentDir, RelativePath))) return Document;
    TSharedPtr<FJsonObject> Parsed;
    // Document is assigned only when parsing succeeds and yields an object, so callers get either
    // a complete document or null, never a partly read one.
    if (FJsonSerializer::Deserialize(TJsonReaderFactory<>::Create(Text), Parsed) && Parsed) Document = Parsed;
    return Document;
}
