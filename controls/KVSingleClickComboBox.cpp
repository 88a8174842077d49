#include "controls/KVSingleClickComboBox.h"

KVSingleClickComboBox::KVSingleClickComboBox()
    : juce::ComboBox (juce::String())
{
}

KVSingleClickComboBox::~KVSingleClickComboBox() = default;

void KVSingleClickComboBox::setClock (Clock newClock)
{
    clock = std::move (newClock);
}

double KVSingleClickComboBox::now() const
{
    return clock != nullptr ? clock() : juce::Time::getMillisecondCounterHiRes();
}

void KVSingleClickComboBox::mouseDown (const juce::MouseEvent& event)
{
    // isEnabled() also looks at the ancestors: a box in a disabled section never starts a hold.
    if (!isEnabled())
        return;

    if (event.mods.isLeftButtonDown())
    {
        userClicked = true;
        wasBusy = true;
        clickTimeMs = now();
    }

    juce::ComboBox::mouseDown (event);
}

void KVSingleClickComboBox::syncFromParameter (int id)
{
    if (id < 1)
        return;

    if (isPopupActive() || isMouseButtonDown (false))
    {
        wasBusy = true;
        return;
    }

    // The hold counts from the end of the interaction, not from the click.
    if (wasBusy)
    {
        wasBusy = false;
        clickTimeMs = now();
        return;
    }

    const auto selected = getSelectedId();

    if (userClicked)
    {
        if (id == selected)
        {
            userClicked = false;
            return;
        }

        if (now() - clickTimeMs < holdTimeMs)
            return;

        userClicked = false;
        setSelectedId (id, juce::dontSendNotification);
        return;
    }

    if (id != selected)
        setSelectedId (id, juce::dontSendNotification);
}
