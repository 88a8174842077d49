// Renders the whole editor to PNG files under the build folder, so a person can look at
// it: build ornex_editor_tests and run
//   xvfb-run -a ctest --test-dir build -R '^editor\.EditorPictures\.'
// then open build/editor-pictures/. The engine runs with the sequencer playing under a
// host transport, so step LEDs, the scope's traces and the valve's glow show. Nothing
// here is compared against stored images.

#include "EditorTestSupport.h"

namespace
{
juce::File picturesFolder()
{
    return juce::File (ORNEX_EDITOR_PICTURES_DIR);
}
} // namespace

TEST (EditorPictures, RendersTheWholeEditorAtThreeSizesToPng)
{
    editor_test::ScopedEditorHome home;
    const auto folder = picturesFolder();
    ASSERT_TRUE (folder.createDirectory());

    for (const auto& size : {juce::Point<int> (968, 757), juce::Point<int> (1760, 1376), juce::Point<int> (3520, 2752)})
    {
        editor_test::PlayingProcessor playing;
        playing.play (1.0);
        KVQuorbelAudioProcessorEditor editor (playing.processor);
        editor.setSize (size.x, size.y);

        // Long enough for the scope's 72-tick history to fill with the running sources.
        editor_test::playAndTick (playing, editor, 90);

        ASSERT_EQ (editor.getWidth(), size.x);
        ASSERT_EQ (editor.getHeight(), size.y);

        const auto image = editor.createComponentSnapshot (editor.getLocalBounds(), true, 1.0f);
        const auto file =
            folder.getChildFile ("editor-" + juce::String (size.x) + "x" + juce::String (size.y) + ".png");
        ASSERT_TRUE (controls_test::writePng (image, file)) << file.getFullPathName();
        EXPECT_EQ (juce::ImageFileFormat::loadFrom (file).getBounds(), image.getBounds());
    }
}

// The header with a selected user preset at twice the design size, and the two preset
// dialogs as they open over it.
TEST (EditorPictures, RendersThePresetRowAndItsDialogsToPng)
{
    if (!controls_test::hasDisplay())
        GTEST_SKIP() << "needs a display (run under xvfb-run)";

    editor_test::ScopedEditorHome home;
    const auto folder = picturesFolder();
    ASSERT_TRUE (folder.createDirectory() && home.presetFolder().createDirectory());

    editor_test::PlayingProcessor playing;
    for (const auto* name : {"Deep Kick", "Glass Snare", "Tom Low"})
    {
        juce::MemoryBlock blob;
        playing.processor.getStateInformation (blob);
        ASSERT_TRUE (home.presetFolder()
                         .getChildFile (juce::String (name) + ".kvornexpreset")
                         .replaceWithData (blob.getData(), blob.getSize()));
    }
    playing.processor.setCurrentPresetName ("Glass Snare");

    KVQuorbelAudioProcessorEditor editor (playing.processor);
    editor.setSize (3520, 2752);
    editor_test::playAndTick (playing, editor, 2);

    const auto header = editor.createComponentSnapshot ({0, 0, 1760, 82 * 2}, true, 1.0f);
    ASSERT_TRUE (controls_test::writePng (header, folder.getChildFile ("preset-row.png")));

    for (const auto* buttonId : {"saveAsPresetButton", "deletePresetButton"})
    {
        editor_test::control<juce::TextButton> (editor, buttonId).onClick();
        auto* dialog = dynamic_cast<juce::AlertWindow*> (juce::Component::getCurrentlyModalComponent());
        ASSERT_NE (dialog, nullptr) << buttonId;

        const auto image = dialog->createComponentSnapshot (dialog->getLocalBounds(), true, 2.0f);
        ASSERT_TRUE (controls_test::writePng (image, folder.getChildFile (juce::String (buttonId) + "-dialog.png")));
        dialog->exitModalState (0);
        for (int i = 0; i < 20; ++i)
            juce::MessageManager::getInstance()->runDispatchLoopUntil (5);
    }
}
