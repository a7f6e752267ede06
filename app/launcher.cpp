/*
 * Keeps the single list of editor launches, built on the first call and then handed out by
 * reference, so that changes to it last.
 */
#include "app/launcher.h"

namespace tavrel::app {

std::vector<EditorLaunch>& editorLaunches() {
    // For example, the customiser entry needs tdata5, 3 and 2, plus 19, 20 and 31 for Tavrel II,
    // and backs nothing up.
    static std::vector<EditorLaunch> launches{
        {QStringLiteral("CharacterEditorButton"), {5, 3, 4}, {}, kDataFileMissing, 4, {}},
        {QStringLiteral("MonsterEditorButton"), {5, 3}, {}, kDataFileMissing, 5, {}},
        {QStringLiteral("ItemEditorButton"), {2, 3}, {}, kDataFileMissing, 3, {}},
        {QStringLiteral("RaceButton"), {1}, {}, kDataFileMissing, 1, {}},
        {QStringLiteral("GuildButton"), {1}, {}, kDataFileMissing, 1, {}},
        {QStringLiteral("SpellButton"), {2}, {}, kDataFileMissing, 2, {}},
        {QStringLiteral("StoreButton"), {6, 3}, {}, kDataFileMissing, 6, {}},
        {QStringLiteral("ConfinementButton"), {15, 5}, {}, kDataFileMissing, 15, {}},
        {QStringLiteral("CustomiserButton"), {5, 3, 2}, {19, 20, 31}, kDataFileMissing, 0, {}},
        {QStringLiteral("ConverterButton"), {4}, {}, kCharacterFileMissing, 0, {}},
    };
    // As a static initialiser, this runs registerEditorWindows() once, on the first call, after
    // the list has been filled.
    static const bool registered = (registerEditorWindows(launches), true);
    (void)registered;
    return launches;
}

}  // namespace tavrel::app
