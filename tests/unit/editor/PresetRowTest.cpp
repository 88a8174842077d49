// The preset row through its real controls: a user's clicks, picks and dialog answers, and
// what the box, the buttons, the message boxes and the sound show after each one. The
// dialogs are real modal windows, so these tests need a display (xvfb-run).

#include "DialogDriver.h"
#include "EditorTestSupport.h"
#include "editor/KVDialogTheme.h"
#include "presets/KVUserPresetStore.h"
#include "support/ParameterGestureRecorder.h"
#include "support/PresetBlob.h"

#include <algorithm>
#include <memory>

namespace
{
using editor_test::buttonOf;
using editor_test::modalDialog;
using editor_test::settle;

float cutoffFor (const juce::String& presetName)
{
    // Each preset name gets its own cutoff, so the knob shows whose sound is loaded: the hash's
    // low 13 bits (0 to 8191) are added to 200, giving 200 to 8391. The pseudo-names "tweak" and
    // "host" get their cutoffs the same way.
    return (float)(200 + (presetName.hashCode() & 0x1fff));
}

// Collects the captions of the dialog's text buttons in child order, for example "Save|Cancel" for
// the Save As dialog.
juce::String buttonTextsOf (juce::AlertWindow& dialog)
{
    juce::StringArray texts;
    for (auto* child : dialog.getChildren())
        if (auto* button = dynamic_cast<juce::TextButton*> (child))
            texts.add (button->getButtonText());
    return texts.joinIntoString ("|");
}

// "title|text": the window states its message only in its accessible description.
juce::String messageOf (const juce::AlertWindow& dialog)
{
    // Skips the title and the two characters the code assumes follow it in the accessible
    // description. Only the message text is kept and joined back as "title|text", the form the
    // table's message column uses.
    return dialog.getName() + "|" + dialog.getDescription().substring (dialog.getName().length() + 2);
}

void closeEveryDialog()
{
    // Cancelling only starts the windows closing. settle() lets the queued messages run so they
    // are really gone before the next check.
    juce::ModalComponentManager::getInstance()->cancelAllModalComponents();
    settle();
}

// The row's controls as a user reaches them.
class PresetRowDriver
{
public:
    explicit PresetRowDriver (KVQuorbelAudioProcessorEditor& editorToDrive)
        : editor (editorToDrive)
    {
    }

    // Looked up by component id on every call rather than cached, so the driver stays valid as
    // long as its editor does. After a reopen a new driver must be built.
    KVSingleClickComboBox& box() { return editor_test::control<KVSingleClickComboBox> (editor, "userPresetBox"); }
    juce::TextButton& button (const char* id) { return editor_test::control<juce::TextButton> (editor, id); }

    // A click arrives as a message; a disabled button ignores it.
    void click (const char* id)
    {
        // triggerClick posts the click as a message. settle() delivers it, along with anything the
        // handler queues in turn.
        button (id).triggerClick();
        settle();
    }

    // As the pop-up's choice does: the selection at once, the change callback by message.
    bool pick (const juce::String& name)
    {
        // Matches by item text and takes the first match. setSelectedId here uses its default
        // asynchronous notification, so the box's change callback only runs inside settle(). If no
        // item has that text, the box is left untouched and false is returned.
        for (int i = 0; i < box().getNumItems(); ++i)
        {
            if (box().getItemText (i) == name)
            {
                box().setSelectedId (box().getItemId (i));
                settle();
                return true;
            }
        }
        return false;
    }

    // The items in box order joined by "|", or "" for an empty box. The tables rely on the order,
    // e.g. files b, A, c listed as "A|b|c".
    juce::String items()
    {
        juce::StringArray texts;
        for (int i = 0; i < box().getNumItems(); ++i)
            texts.add (box().getItemText (i));
        return texts.joinIntoString ("|");
    }

    // The cutoff knob's value is what every test uses to tell which preset, host state or tweak is
    // actually loaded.
    double shownCutoff() { return editor_test::control<juce::Slider> (editor, "cutoffKnob").getValue(); }

    // Answers the open dialog, after typing into its name field when text is given.
    testing::AssertionResult answer (const juce::String& title, const juce::String& buttonText,
                                     const juce::String* typed = nullptr)
    {
        // Fails rather than guessing when the top modal window is missing or has another title. A
        // wrong dialog therefore shows up as a failed step.
        auto* dialog = modalDialog();
        if (dialog == nullptr || dialog->getName() != title)
            return testing::AssertionFailure() << "no dialog \"" << title << "\" open";
        if (typed != nullptr)
        {
            auto* nameField = dialog->getTextEditor (KVPresetTexts::saveAsNameEditor);
            if (nameField == nullptr)
                return testing::AssertionFailure() << "no name field";
            nameField->setText (*typed);
        }
        auto* pressed = buttonOf (*dialog, buttonText);
        if (pressed == nullptr)
            return testing::AssertionFailure() << "no button " << buttonText;
        pressed->triggerClick();
        settle();
        return testing::AssertionSuccess();
    }

private:
    KVQuorbelAudioProcessorEditor& editor;
};

// One user or host action per step. "One tick" means the step ends with playAndTick, a played
// block followed by the editor's timer.
enum class Act
{
    opened,
    pick,            // argument: item text
    previous,        // "<"
    next,            // ">"
    save,            // SAVE over the selected preset
    saveNamingIt,    // SAVE with nothing selected: Save As opens; argument typed
    saveAs,          // SAVE AS, argument typed, Save pressed
    saveAsCancelled, // SAVE AS, Cancel pressed
    deleteConfirmed, // DELETE, Delete pressed
    deleteCancelled, // DELETE, Cancel pressed
    factory,         // argument: factory preset id, chosen from code
    hostRestore,     // the host restores a state named after the argument; one tick
    nameCleared,     // the processor's preset name is cleared (as RESET ALL does); one tick
    tweak,           // the cutoff moves (to cutoffFor ("tweak")); one tick
    removeOutside,   // another program deletes the file named by the argument
    reopened         // the window is closed and opened again over the same processor
};

// An action, its argument, and the full row state expected once it and every message it queued
// have run.
struct Step
{
    Act act;
    juce::String argument;
    const char* shown; // the box's text, "" for nothing selected
    const char* items; // the box's items joined by "|"
    bool canStep, canDelete;
    juce::String message; // the message box open afterwards as "title|text", {folder} for the folder
    const char* sound;    // whose cutoff the knob shows: a preset, "tweak", "host", "-" the start, "=Hz", "?"
};

// With holdsState false the file holds only 8 bytes of text, which the table expects the processor
// to refuse to load.
struct PresetFile
{
    const char* name;
    bool holdsState = true; // a state of the preset's own sound, or a few bytes that are none
};

struct RowCase
{
    const char* what;
    std::vector<PresetFile> presets;
    std::vector<Step> steps;
};

juce::String taken (const char* name)
{
    // The table expects "B" to clash with an existing "b", so the name check is expected to ignore
    // case.
    return juce::String ("ORNEX - Save As|A preset named \"") + name +
           "\" already exists.\n\nChoose another name, or select that preset and use SAVE to overwrite it.";
}

// Each case opens a fresh home and window, then runs its steps in order, checking the whole row
// after each one. The first case expects "  My:Kick?.  " saved as "My_Kick_": trimmed, ':' and '?'
// replaced by '_', and the trailing dot dropped. The second expects stepping to wrap: "<" with
// nothing selected goes to the last item, c, and ">" from c goes to A.
const RowCase rowCases[] = {
    {"an empty folder: nothing to step to or delete, and SAVE asks for a name",
     {},
     {{Act::opened, "", "", "", false, false, "", "-"},
      {Act::previous, "", "", "", false, false, "", "-"},
      {Act::next, "", "", "", false, false, "", "-"},
      {Act::deleteConfirmed, "", "", "", false, false, "", "-"}, // DELETE is disabled: no dialog opens
      {Act::saveNamingIt, "  My:Kick?.  ", "My_Kick_", "My_Kick_", true, true, "", "-"},
      {Act::deleteConfirmed, "", "", "", false, false, "", "-"}}},

    {"stepping wraps around, SAVE overwrites the shown preset, Save As and DELETE through their dialogs",
     {{"b"}, {"A"}, {"c"}},
     {{Act::opened, "", "", "A|b|c", true, false, "", "-"},
      {Act::previous, "", "c", "A|b|c", true, true, "", "c"},
      {Act::next, "", "A", "A|b|c", true, true, "", "A"},
      {Act::next, "", "b", "A|b|c", true, true, "", "b"},
      {Act::pick, "c", "c", "A|b|c", true, true, "", "c"},
      {Act::next, "", "A", "A|b|c", true, true, "", "A"},
      {Act::tweak, "", "A", "A|b|c", true, true, "", "tweak"},
      {Act::save, "", "A", "A|b|c", true, true, "", "tweak"},
      {Act::pick, "b", "b", "A|b|c", true, true, "", "b"},
      {Act::pick, "A", "A", "A|b|c", true, true, "", "tweak"},
      {Act::saveAs, "B", "A", "A|b|c", true, true, taken ("B"), "tweak"},
      {Act::saveAs, " . ", "A", "A|b|c", true, true, "ORNEX|Please enter a valid preset name.", "tweak"},
      {Act::saveAsCancelled, "", "A", "A|b|c", true, true, "", "tweak"},
      {Act::saveAs, "Zed", "Zed", "A|b|c|Zed", true, true, "", "tweak"},
      {Act::deleteCancelled, "", "Zed", "A|b|c|Zed", true, true, "", "tweak"},
      {Act::deleteConfirmed, "", "", "A|b|c", true, false, "", "tweak"},
      {Act::previous, "", "c", "A|b|c", true, true, "", "c"}}},

    {"a preset that fails to load puts the box back and says why",
     {{"A"}, {"Gone"}, {"Junk", false}},
     {{Act::pick, "A", "A", "A|Gone|Junk", true, true, "", "A"},
      {Act::pick, "Junk", "A", "A|Gone|Junk", true, true,
       "ORNEX|The preset could not be loaded.\n\n{folder}/Junk.kvornexpreset", "A"},
      {Act::removeOutside, "Gone.kvornexpreset", "A", "A|Gone|Junk", true, true, "", "A"},
      {Act::pick, "Gone", "A", "A|Junk", true, true, "ORNEX|The preset file no longer exists.", "A"}}},

    {"the selection follows host restores, RESET ALL and factory presets, so SAVE writes the shown file",
     {{"A"}, {"B"}},
     {{Act::pick, "A", "A", "A|B", true, true, "", "A"},
      {Act::hostRestore, "B", "B", "A|B", true, true, "", "host"},
      {Act::save, "", "B", "A|B", true, true, "", "host"},
      {Act::pick, "A", "A", "A|B", true, true, "", "A"},
      {Act::pick, "B", "B", "A|B", true, true, "", "host"},
      {Act::hostRestore, "Elsewhere", "", "A|B", true, false, "", "host"},
      {Act::saveNamingIt, "Fresh", "Fresh", "A|B|Fresh", true, true, "", "host"},
      {Act::factory, "2", "", "A|B|Fresh", true, false, "", "=1350"},
      {Act::pick, "A", "A", "A|B|Fresh", true, true, "", "A"},
      {Act::nameCleared, "", "", "A|B|Fresh", true, false, "", "A"},
      {Act::next, "", "A", "A|B|Fresh", true, true, "", "A"},
      {Act::reopened, "", "A", "A|B|Fresh", true, true, "", "A"}}},
};

// Writes each preset as name + ".kvornexpreset". A state file carries cutoffFor(name), so loading
// it moves the knob to that preset's own value.
void writePresetFiles (const juce::File& folder, const std::vector<PresetFile>& presets)
{
    ASSERT_TRUE (folder.createDirectory());
    for (const auto& preset : presets)
    {
        const auto blob = preset.holdsState
                              ? presetBlob (cutoffFor (preset.name), juce::String ("stored ") + preset.name)
                              : juce::MemoryBlock ("no state", 8);
        const auto file = folder.getChildFile (juce::String (preset.name) + ".kvornexpreset");
        ASSERT_TRUE (file.replaceWithData (blob.getData(), blob.getSize()));
    }
}

// A temporary home holding the presets, a playing processor, and the window open over it.
struct OpenWindow
{
    explicit OpenWindow (const std::vector<PresetFile>& presets)
    {
        // The files are written before the editor is built, so its box lists them as soon as it
        // opens.
        writePresetFiles (home.presetFolder(), presets);
        editor = std::make_unique<KVQuorbelAudioProcessorEditor> (playing.processor);
    }

    ~OpenWindow()
    {
        // The editor goes first, taking its own dialogs with it. Then whatever modal windows
        // remain are cancelled, so the next case starts with none.
        editor.reset();
        closeEveryDialog();
    }

    // Returned by value and bound to the current editor; it goes stale if window.editor is
    // replaced.
    PresetRowDriver row() { return PresetRowDriver (*editor); }

    editor_test::ScopedEditorHome home;
    editor_test::PlayingProcessor playing;
    std::unique_ptr<KVQuorbelAudioProcessorEditor> editor;
};

// The editor is taken as a reference to its owner because Act::reopened replaces it. The ASSERTs
// inside only return from perform, and the caller goes on to check the row.
void perform (const Step& step, editor_test::PlayingProcessor& playing,
              std::unique_ptr<KVQuorbelAudioProcessorEditor>& editor, const juce::File& folder)
{
    auto& processor = playing.processor;
    PresetRowDriver row (*editor);
    switch (step.act)
    {
    case Act::opened:
        break;
    case Act::pick:
        ASSERT_TRUE (row.pick (step.argument)) << "no item " << step.argument;
        break;
    case Act::previous:
        row.click ("previousPresetButton");
        break;
    case Act::next:
        row.click ("nextPresetButton");
        break;
    case Act::save:
        row.click ("savePresetButton");
        // Unlike SAVE with nothing selected, overwriting the shown preset must open no dialog at
        // all.
        ASSERT_EQ (modalDialog(), nullptr) << "SAVE over a shown preset asks nothing";
        break;
    case Act::saveNamingIt:
        row.click ("savePresetButton");
        ASSERT_TRUE (row.answer (KVPresetTexts::saveAsTitle, "Save", &step.argument));
        break;
    case Act::saveAs:
        row.click ("saveAsPresetButton");
        ASSERT_TRUE (row.answer (KVPresetTexts::saveAsTitle, "Save", &step.argument));
        break;
    case Act::saveAsCancelled:
        row.click ("saveAsPresetButton");
        ASSERT_TRUE (row.answer (KVPresetTexts::saveAsTitle, "Cancel"));
        break;
    case Act::deleteConfirmed:
    {
        // Read before the click: a disabled DELETE ignores the click, so no dialog is expected to
        // answer.
        const bool enabled = row.button ("deletePresetButton").isEnabled();
        row.click ("deletePresetButton");
        if (enabled)
            ASSERT_TRUE (row.answer (KVPresetTexts::deleteTitle, "Delete"));
        else
            ASSERT_EQ (modalDialog(), nullptr) << "a disabled DELETE opens nothing";
        break;
    }
    case Act::deleteCancelled:
        row.click ("deletePresetButton");
        ASSERT_TRUE (row.answer (KVPresetTexts::deleteTitle, "Cancel"));
        break;
    case Act::factory:
        // Chosen from code with a synchronous notification, by the id in the argument. In the
        // fourth case, id 2 is expected to move the knob to 1350.
        editor->getFactoryPresetBox().setSelectedId (step.argument.getIntValue(), juce::sendNotificationSync);
        break;
    case Act::hostRestore:
    {
        const auto blob = presetBlob (cutoffFor ("host"), step.argument);
        // The editor only learns of the restore on its tick, which is why playAndTick follows. The
        // argument is the name the restored state is expected to show in the box.
        processor.setStateInformation (blob.getData(), (int)blob.getSize());
        editor_test::playAndTick (playing, *editor);
        break;
    }
    case Act::nameCleared:
        processor.setCurrentPresetName ({});
        editor_test::playAndTick (playing, *editor);
        break;
    case Act::tweak:
        // A plain cutoff value, so a later "tweak" in the sound column compares the knob against
        // the same cutoffFor("tweak").
        processor.setParameterById ("filter_cutoff", cutoffFor ("tweak"));
        editor_test::playAndTick (playing, *editor);
        break;
    case Act::removeOutside:
        // Deleted behind the editor's back: the box keeps listing the file until a pick of it
        // fails and refreshes the items, as the third case expects.
        ASSERT_TRUE (folder.getChildFile (step.argument).deleteFile());
        break;
    case Act::reopened:
        // Reset before the new editor is made, so at most one editor exists over the processor at
        // any moment.
        editor.reset();
        editor = std::make_unique<KVQuorbelAudioProcessorEditor> (processor);
        break;
    }
}
// The dialogs are real modal windows, which need a display.
class PresetRow : public testing::Test
{
protected:
    void SetUp() override
    {
        // Without a display the modal windows cannot open, so every test of the fixture is skipped
        // rather than failed.
        if (!controls_test::hasDisplay())
            GTEST_SKIP() << "needs a display (run under xvfb-run)";
    }
};
} // namespace

TEST_F (PresetRow, EachUserActionLeavesTheRowAsTheTableSays)
{
    for (const auto& rowCase : rowCases)
    {
        SCOPED_TRACE (rowCase.what);
        OpenWindow window (rowCase.presets);
        auto& playing = window.playing;
        auto& editor = window.editor;
        const auto folder = window.home.presetFolder();
        // Captured before any step, for the "-" sound code, which means the start-up sound is
        // still loaded.
        const auto startCutoff = playing.processor.getSnapshot().getFilterCutoff();

        for (size_t i = 0; i < rowCase.steps.size(); ++i)
        {
            const auto& step = rowCase.steps[i];
            SCOPED_TRACE ("step " + std::to_string (i + 1) + " (" + step.argument.toStdString() + ")");
            perform (step, playing, editor, folder);
            // Built after perform, because a reopen has replaced the editor the old driver pointed
            // at.
            PresetRowDriver row (*editor);

            EXPECT_EQ (row.box().getText().toStdString(), step.shown);
            // Nothing selected must mean selected id 0, and any shown text must come from a real
            // selection.
            EXPECT_EQ (row.box().getSelectedId() == 0, juce::String (step.shown).isEmpty());
            EXPECT_EQ (row.items().toStdString(), step.items);
            EXPECT_EQ (row.button ("previousPresetButton").isEnabled(), step.canStep);
            EXPECT_EQ (row.button ("nextPresetButton").isEnabled(), step.canStep);
            EXPECT_EQ (row.button ("deletePresetButton").isEnabled(), step.canDelete);
            // SAVE and SAVE AS stay enabled in every state, including an empty folder.
            EXPECT_TRUE (row.button ("savePresetButton").isEnabled());
            EXPECT_TRUE (row.button ("saveAsPresetButton").isEnabled());
            if (juce::String (step.shown).isNotEmpty())
            {
                // The processor's preset name is checked only when the box shows one; an empty box
                // says nothing about it.
                EXPECT_EQ (playing.processor.getCurrentPresetName().toStdString(), step.shown);
            }

            // The dialog that asked has closed before its message opens: one window at most.
            const auto expectedMessage = step.message.replace ("{folder}", folder.getFullPathName());
            if (expectedMessage.isEmpty())
            {
                EXPECT_EQ (juce::Component::getNumCurrentlyModalComponents(), 0);
            }
            else
            {
                EXPECT_EQ (juce::Component::getNumCurrentlyModalComponents(), 1);
                auto* message = modalDialog();
                ASSERT_NE (message, nullptr) << "no message box";
                EXPECT_EQ (messageOf (*message).toStdString(), expectedMessage.toStdString());
                EXPECT_EQ (message->getAlertType(), juce::MessageBoxIconType::WarningIcon);
            }
            // Closed before the sound is checked, so the next step starts with no window open.
            closeEveryDialog();

            const juce::String sound (step.sound);
            // Sound codes: "-" is the start cutoff; "=1350" is a literal value; "?" skips the
            // check; any other text is a name passed to cutoffFor.
            if (sound == "-")
            {
                EXPECT_EQ (row.shownCutoff(), startCutoff);
            }
            else if (sound.startsWithChar ('='))
            {
                EXPECT_EQ (row.shownCutoff(), sound.substring (1).getDoubleValue());
            }
            else if (sound != "?")
            {
                EXPECT_EQ (row.shownCutoff(), cutoffFor (sound)) << "expected the sound of " << sound;
            }
        }
    }
}

TEST_F (PresetRow, DialogsCarryTheirTitlesTextsAndButtons)
{
    OpenWindow window ({{"Kick"}});
    auto row = window.row();
    ASSERT_TRUE (row.pick ("Kick"));

    row.click ("saveAsPresetButton");
    auto* saveAs = modalDialog();
    ASSERT_NE (saveAs, nullptr);
    EXPECT_EQ (messageOf (*saveAs), "Save ORNEX Preset As|Enter a name for the new preset:");
    EXPECT_EQ (saveAs->getAlertType(), juce::MessageBoxIconType::NoIcon);
    // The Save As field proposes the selected preset's name followed by " Copy".
    EXPECT_EQ (saveAs->getTextEditorContents ("name"), "Kick Copy");
    EXPECT_EQ (buttonTextsOf (*saveAs), "Save|Cancel");
    EXPECT_EQ (saveAs->findColour (juce::AlertWindow::backgroundColourId), KVPalette::dialogBackground);
    EXPECT_EQ (saveAs->getTextEditor ("name")->findColour (juce::TextEditor::backgroundColourId),
               KVPalette::textFieldBackground);
    EXPECT_EQ (buttonOf (*saveAs, "Save")->findColour (juce::TextButton::buttonColourId), KVPalette::button);

    // A second SAVE AS while one is open brings the same one forward; Escape is Cancel.
    juce::Component::SafePointer<juce::AlertWindow> first (saveAs);
    // The handler is called directly, at once, while the first dialog is still modal; no second
    // window may appear.
    row.button ("saveAsPresetButton").onClick();
    EXPECT_EQ (modalDialog(), first.getComponent());
    EXPECT_EQ (juce::Component::getNumCurrentlyModalComponents(), 1);
    // keyPressed is called through a Component reference because AlertWindow declares its override
    // protected, and access is checked on the static type.
    juce::Component& saveAsComponent = *saveAs;
    EXPECT_TRUE (saveAsComponent.keyPressed (juce::KeyPress (juce::KeyPress::escapeKey)));
    settle();
    EXPECT_EQ (first.getComponent(), nullptr);
    // Cancel by Escape saved nothing, so the box still lists only "Kick".
    EXPECT_EQ (row.items(), "Kick");

    row.click ("deletePresetButton");
    auto* confirmation = modalDialog();
    ASSERT_NE (confirmation, nullptr);
    EXPECT_EQ (messageOf (*confirmation), "Delete ORNEX Preset|Delete preset \"Kick\"?");
    EXPECT_EQ (confirmation->getAlertType(), juce::MessageBoxIconType::WarningIcon);
    EXPECT_EQ (buttonTextsOf (*confirmation), "Delete|Cancel");

    // Return is Delete.
    juce::Component& confirmationComponent = *confirmation;
    // Return triggers the confirming button: the file is deleted and the box empties.
    EXPECT_TRUE (confirmationComponent.keyPressed (juce::KeyPress (juce::KeyPress::returnKey)));
    settle();
    EXPECT_FALSE (window.home.presetFolder().getChildFile ("Kick.kvornexpreset").exists());
    EXPECT_EQ (row.items(), "");
}

TEST_F (PresetRow, ADialogCallbackAfterItsEditorIsGoneDoesNothing)
{
    for (const auto* button : {"saveAsPresetButton", "deletePresetButton"})
    {
        SCOPED_TRACE (button);
        OpenWindow window ({{"Kick"}});
        auto row = window.row();
        ASSERT_TRUE (row.pick ("Kick"));

        row.click (button);
        juce::Component::SafePointer<juce::AlertWindow> dialog (modalDialog());
        ASSERT_NE (dialog.getComponent(), nullptr);
        // Only the Save As dialog has a name field; the delete confirmation returns null here, so
        // nothing is typed.
        if (auto* nameField = dialog->getTextEditor ("name"))
            nameField->setText ("Written after close");

        // The editor is destroyed while its dialog is open. settle() then runs anything the
        // dialog's close may have queued.
        window.editor.reset();
        settle();

        EXPECT_EQ (dialog.getComponent(), nullptr) << "the dialog goes with its editor";
        EXPECT_EQ (juce::Component::getNumCurrentlyModalComponents(), 0) << "and no message follows";
        const auto folder = window.home.presetFolder();
        // Exactly the one file remains: the dialog neither saved a new preset nor deleted the old
        // one.
        EXPECT_EQ (folder.findChildFiles (juce::File::findFiles, false, "*.kvornexpreset").size(), 1);
        EXPECT_TRUE (folder.getChildFile ("Kick.kvornexpreset").existsAsFile());
    }
}

TEST_F (PresetRow, APickIsNotUndoneByATickBeforeItsChangeArrives)
{
    OpenWindow window ({{"A"}, {"B"}});
    auto row = window.row();
    ASSERT_TRUE (row.pick ("A"));

    // The pop-up sets the selection at once and posts the change; a tick may come between.
    row.box().setSelectedId (2);
    window.editor->timerCallback();
    settle();

    EXPECT_EQ (row.box().getText(), "B");
    EXPECT_EQ (window.playing.processor.getCurrentPresetName(), "B");
    EXPECT_EQ (row.shownCutoff(), cutoffFor ("B"));
}

TEST_F (PresetRow, ALoadTellsTheHostOfTheChangedParameters)
{
    OpenWindow window ({{"A"}});
    // Attached before the pick, so it records the notifications the load sends to the host.
    ParameterGestureRecorder host (window.playing.processor);
    ASSERT_TRUE (window.row().pick ("A"));

    const juce::AudioProcessorParameter* cutoff = window.playing.processor.parameterFor<KVParam::filterCutoff>();
    // Looks for a value event on the cutoff's index whose value equals the parameter's current
    // normalised value after the load.
    const auto heard = std::any_of (host.events.begin(), host.events.end(),
                                    [cutoff] (const auto& event)
                                    {
                                        return event.kind == ParameterGestureRecorder::Kind::value &&
                                               event.parameterIndex == cutoff->getParameterIndex() &&
                                               event.value == cutoff->getValue();
                                    });
    EXPECT_TRUE (heard) << "the host never heard the loaded cutoff";
}
