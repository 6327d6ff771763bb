#pragma once

// A control that can report its name and value to whoever shows them.
class KivInfoTextComponent
{
public:
    virtual ~KivInfoTextComponent() = default;

    virtual void showInfo() = 0;
};
