/*
 * Reads a tab-separated layout table and checks the editor against it. Each control id in the
 * table is either given fixed bounds, marked hidden, or marked unparented. Every child of the
 * design-size canvas must be named. A named child must either sit visible at its listed bounds or
 * be listed as hidden and be invisible, and every shown or hidden id must appear on the canvas.
 * The checks repeat across window sizes, after two hidden controls are forced visible. Further
 * tests check that unparented ids have no place in the tree, and that there is exactly one corner
 * resizer above the canvas.
 */
#include "EditorTestSupport.h"

#include <map>

namespace
{
// The panel's layout as transcribed in tests/fixtures/editor-layout.tsv.
struct ExpectedLayout
{
    // Bounds are in canvas coordinates and are compared exactly; a repeated id in the table
    // overwrites the earlier bounds.
    std::map<juce::String, juce::Rectangle<int>> shown;
    juce::StringArray hidden, unparented;
};

// A line such as "id\t10\t20\t30\t40" becomes shown[id] = {10, 20, 30, 40}, while "id\thidden" or
// "id\tunparented" only adds the id to that list.
ExpectedLayout loadExpectedLayout()
{
    juce::StringArray lines;
    juce::File (juce::String (ORNEX_TEST_FIXTURES) + "/editor-layout.tsv").readLines (lines);

    ExpectedLayout layout;
    for (const auto& line : lines)
    {
        if (line.isEmpty() || line.startsWith ("#"))
            continue;

        const auto fields = juce::StringArray::fromTokens (line, "\t", "");
        if (fields[1] == "hidden")
            layout.hidden.add (fields[0]);
        else if (fields[1] == "unparented")
            layout.unparented.add (fields[0]);
        else
            layout.shown[fields[0]] = {fields[1].getIntValue(), fields[2].getIntValue(), fields[3].getIntValue(),
                                       fields[4].getIntValue()};
    }
    return layout;
}

// The lookup goes by bounds, not by id, so it relies on the canvas keeping these bounds at every
// window size; the resizing loop below depends on that.
juce::Component& canvasOf (juce::Component& editor)
{
    // The canvas is the editor's one child with the design size; the corner resizer and
    // the tooltip window sit beside it.
    for (auto* child : editor.getChildren())
        if (child->getBounds() == juce::Rectangle<int> (0, 0, 1760, 1376))
            return *child;
    throw std::runtime_error ("no design canvas");
}

void expectLayoutAsDesigned (juce::Component& editor, const ExpectedLayout& expected)
{
    auto& canvas = canvasOf (editor);
    std::map<juce::String, bool> seen;

    for (auto* child : canvas.getChildren())
    {
        const auto id = child->getComponentID();
        SCOPED_TRACE (id.toStdString());
        // An ASSERT inside this void helper ends only this call, leaving the remaining children
        // and the both-ways checks unchecked.
        ASSERT_TRUE (id.isNotEmpty()) << "a control on the canvas without a name";

        if (auto found = expected.shown.find (id); found != expected.shown.end())
        {
            EXPECT_EQ (child->getBounds(), found->second);
            EXPECT_TRUE (child->isVisible());
        }
        else
        {
            EXPECT_TRUE (expected.hidden.contains (id)) << "not in the layout table";
            EXPECT_FALSE (child->isVisible());
        }
        seen[id] = true;
    }

    // Only shown and hidden ids are checked in both directions; unparented ids are covered by
    // their own test.
    for (const auto& [id, bounds] : expected.shown)
        EXPECT_TRUE (seen.count (id)) << id << " is not on the canvas";
    for (const auto& id : expected.hidden)
        EXPECT_TRUE (seen.count (id)) << id << " is not on the canvas";
}
} // namespace

using EditorLayout = editor_test::EditorFixture;

TEST_F (EditorLayout, EveryControlStandsAtItsDesignBoundsAndTheHiddenOnesStayHidden)
{
    const auto expected = loadExpectedLayout();
    // An empty or unreadable fixture would leave every loop empty and the layout check passing
    // vacuously; this floor stops that.
    ASSERT_GT (expected.shown.size(), 200u);

    expectLayoutAsDesigned (*editor, expected);

    // Every pass lays out the same design bounds and hides the same controls again, whatever
    // showed them in between.
    for (const auto& size : {juce::Point<int> (1000, 700), juce::Point<int> (3520, 2752), juce::Point<int> (880, 688),
                             juce::Point<int> (1760, 1376)})
    {
        // Forcing two hidden controls visible before each resize proves that layout hides them
        // again; if layout only set visibility once, the hidden check would fail.
        find<juce::Slider> ("reservedKnob").setVisible (true);
        find<juce::Label> ("patchBayCaption").setVisible (true);
        editor->setSize (size.x, size.y);
        SCOPED_TRACE (juce::String (size.x) + " x " + juce::String (size.y));
        expectLayoutAsDesigned (*editor, expected);
    }
}

TEST_F (EditorLayout, ControlsThatTheWindowNeverShowsHaveNoParent)
{
    for (const auto& id : loadExpectedLayout().unparented)
        EXPECT_EQ (editor_test::findControl (*editor, id), nullptr) << id;
}

// The resizer must be a direct child of the editor with an identity transform, come after the
// canvas in child order so it paints on top, and end flush with the window's bottom-right corner.
TEST_F (EditorLayout, TheCornerResizerBelongsToTheWindowUnscaledInFrontOfTheCanvas)
{
    editor->setSize (1279, 1000);

    int resizers = 0;
    for (auto* child : editor->getChildren())
    {
        if (dynamic_cast<juce::ResizableCornerComponent*> (child) != nullptr)
        {
            ++resizers;
            EXPECT_TRUE (child->getTransform().isIdentity());
            EXPECT_GT (editor->getIndexOfChildComponent (child),
                       editor->getIndexOfChildComponent (&canvasOf (*editor)));
            EXPECT_EQ (child->getRight(), 1279);
            EXPECT_EQ (child->getBottom(), 1000);
        }
    }
    EXPECT_EQ (resizers, 1);
}
