/*
 * Tests a combo box that follows values reported by syncFromParameter, except during a hold that
 * starts when the user opens its pop-up with the left button. The box reads time from a clock the
 * test injects, so each Step first sets the time and then performs a press, a pick, a dismissal or
 * a sync. The table of Cases lists the expected selected id after every step, covering expiry,
 * early release when the reported value matches, right-button presses and disabled boxes. Further
 * tests cover a disabled parent, the change callback during syncs, and the downward pop-up
 * look-and-feel.
 */
#include "support/ControlTestSupport.h"
#include "controls/KVDownwardComboLookAndFeel.h"
#include "controls/KVSingleClickComboBox.h"

#include <string>
#include <vector>

namespace
{
enum class Action
{
    leftPress,  // left button down on the box at the time: opens the pop-up
    rightPress, // right button down: no pop-up, no hold
    pick,       // the user chooses the id from the open pop-up, which closes
    dismiss,    // the pop-up closes without a choice
    sync        // the editor's refresh reports the id at the time
};

// timeMs is read by the box's clock during the action. id is used only by pick and sync.
// selectedAfter is the id expected once the step has run.
struct Step
{
    Action action;
    double timeMs;
    int id;
    int selectedAfter;
};

struct Case
{
    std::string name;
    bool disabled;
    // Each case runs on a new Box, so no hold carries over from the case before.
    std::vector<Step> steps;
};

juce::MouseEvent pressOn (juce::Component& component, juce::ModifierKeys buttons)
{
    const juce::Point<float> position (5.0f, 5.0f);
    const auto now = juce::Time::getCurrentTime();
    // A synthetic single-click event at (5, 5), with both the originating and the event component
    // set to the target.
    return juce::MouseEvent (juce::Desktop::getInstance().getMainMouseSource(), position, buttons,
                             juce::MouseInputSource::defaultPressure, 0.0f, 0.0f, 0.0f, 0.0f, &component, &component,
                             now, position, now, 1, false);
}

// A box with items 1..4 showing 1, on a clock the test sets.
struct Box
{
    Box()
    {
        for (int id = 1; id <= 4; ++id)
            box.addItem ("Item " + juce::String (id), id);
        box.setSelectedId (1, juce::dontSendNotification);
        box.setSize (120, 24);
        // The clock reads this object's nowMs, so the Box must stay where it was constructed.
        box.setClock ([this] { return nowMs; });
    }

    void run (const Step& step)
    {
        // The time is set before the action, so anything the box records during the action uses
        // the step's time.
        nowMs = step.timeMs;
        switch (step.action)
        {
        case Action::leftPress:
            box.mouseDown (pressOn (box, juce::ModifierKeys::leftButtonModifier));
            break;
        case Action::rightPress:
            box.mouseDown (pressOn (box, juce::ModifierKeys::rightButtonModifier));
            break;
        case Action::pick:
            // A real pick closes the pop-up and changes the id, so both happen here. Without a
            // notification, no change callback runs.
            box.hidePopup();
            box.setSelectedId (step.id, juce::dontSendNotification);
            break;
        case Action::dismiss:
            box.hidePopup();
            break;
        case Action::sync:
            box.syncFromParameter (step.id);
            break;
        }
    }

    double nowMs = 0.0;
    KVSingleClickComboBox box;
};
} // namespace

TEST (SingleClickComboBox, FollowsTheProcessorButKeepsAFreshUserPick)
{
    using A = Action;
    // In the third case, the sync at 100 after the pick is held through 1599 and released at 1600,
    // 1500 ms after that sync. In the long-interaction case the same gap runs from 3100 to 4600.
    const std::vector<Case> cases = {
        {"ids below 1 never change the box", false, {{A::sync, 0, 0, 1}, {A::sync, 10, -3, 1}}},
        {"an idle box follows at once", false, {{A::sync, 0, 2, 2}, {A::sync, 50, 4, 4}, {A::sync, 100, 4, 4}}},
        {"a pick survives stale echoes until 1500 ms after the pop-up closed",
         false,
         {{A::leftPress, 0, 0, 1},
          {A::sync, 50, 1, 1},
          {A::pick, 80, 3, 3},
          {A::sync, 100, 1, 3},
          {A::sync, 1599, 1, 3},
          {A::sync, 1600, 1, 1},
          {A::sync, 1650, 2, 2}}},
        {"the processor catching up ends the hold at once",
         false,
         {{A::leftPress, 0, 0, 1},
          {A::pick, 40, 3, 3},
          {A::sync, 50, 3, 3},
          {A::sync, 100, 3, 3},
          {A::sync, 150, 2, 2}}},
        {"opening and closing without a choice holds only until the value matches",
         false,
         {{A::leftPress, 0, 0, 1},
          {A::dismiss, 30, 0, 1},
          {A::sync, 50, 1, 1},
          {A::sync, 100, 1, 1},
          {A::sync, 150, 2, 2}}},
        {"the hold counts from the end of a long interaction",
         false,
         {{A::leftPress, 0, 0, 1},
          {A::sync, 1000, 2, 1},
          {A::sync, 3000, 2, 1},
          {A::pick, 3050, 3, 3},
          {A::sync, 3100, 2, 3},
          {A::sync, 4599, 2, 3},
          {A::sync, 4600, 2, 2}}},
        {"a right-button press starts no hold", false, {{A::rightPress, 0, 0, 1}, {A::sync, 10, 2, 2}}},
        {"a disabled box ignores presses but still follows",
         true,
         {{A::leftPress, 0, 0, 1}, {A::sync, 10, 2, 2}, {A::sync, 20, 3, 3}}},
    };

    for (const auto& c : cases)
    {
        Box box;
        box.box.setEnabled (!c.disabled);

        for (size_t i = 0; i < c.steps.size(); ++i)
        {
            box.run (c.steps[i]);
            // Failures name the case and the one-based step number.
            EXPECT_EQ (box.box.getSelectedId(), c.steps[i].selectedAfter) << c.name << ", step " << i + 1;
        }
    }
}

TEST (SingleClickComboBox, ABoxInADisabledSectionStartsNoHold)
{
    juce::Component section;
    Box box;
    section.addAndMakeVisible (box.box);
    // Disabling the parent section must stop the press from opening the pop-up or starting a hold,
    // while syncs still apply.
    section.setEnabled (false);

    box.run ({Action::leftPress, 0, 0, 1});
    EXPECT_FALSE (box.box.isPopupActive());
    box.run ({Action::sync, 10, 2, 2});
    EXPECT_EQ (box.box.getSelectedId(), 2);
}

TEST (SingleClickComboBox, ASyncNeverFiresTheChangeCallback)
{
    Box box;
    int changes = 0;
    box.box.onChange = [&changes] { ++changes; };

    box.run ({Action::sync, 0, 3, 3});
    box.run ({Action::sync, 10, 2, 2});
    // Running the message loop for 20 ms lets any queued asynchronous change notification arrive
    // before the count is checked.
    juce::MessageManager::getInstance()->runDispatchLoopUntil (20);

    EXPECT_EQ (changes, 0);
    EXPECT_EQ (box.box.getSelectedId(), 2);
}

TEST (DownwardComboLookAndFeel, PopupsPreferToOpenDownwards)
{
    KVDownwardComboLookAndFeel lookAndFeel;
    juce::ComboBox box;
    juce::Label label;

    const auto options = lookAndFeel.getOptionsForComboBoxPopupMenu (box, label);
    // The options must prefer opening downwards and must target the combo box passed in.
    EXPECT_EQ (options.getPreferredPopupDirection(), juce::PopupMenu::Options::PopupDirection::downwards);
    EXPECT_EQ (options.getTargetComponent(), &box);
}
