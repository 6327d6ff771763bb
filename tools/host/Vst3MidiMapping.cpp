/*
 * Loads a VST3 bundle's shared library directly and sets up its component and edit controller as a
 * host does, only to ask the controller's MIDI mapping which parameter a channel's controller
 * drives. open runs its steps in order: library, module entry, factory, component, controller,
 * connection, mapping, then parameter titles. Any failure resets the module, which tears down
 * whatever was made so far. Module owns every reference, and its destructor undoes them in
 * reverse. getAssignedParameter needs a successful open first.
 */
#include "Vst3MidiMapping.h"

#include <pluginterfaces/base/ipluginbase.h>
#include <pluginterfaces/vst/ivstaudioprocessor.h>
#include <pluginterfaces/vst/ivstcomponent.h>
#include <pluginterfaces/vst/ivsteditcontroller.h>
#include <pluginterfaces/vst/ivstmessage.h>
#include <pluginterfaces/vst/ivstmidicontrollers.h>

#include <cstring>
#include <map>

namespace
{
struct Release
{
    // The object's reference count is dropped instead of deleting the object, as VST3 interfaces
    // are counted references.
    void operator() (Steinberg::FUnknown* object) const { object->release(); }
};

template <typename Interface> using Reference = std::unique_ptr<Interface, Release>;

template <typename Interface> Reference<Interface> query (Steinberg::FUnknown* object)
{
    // queryInterface hands back a reference of its own, released apart from the object it was
    // asked of.
    void* found = nullptr;
    if (object == nullptr || object->queryInterface (Interface::iid, &found) != Steinberg::kResultOk)
        return {};
    return Reference<Interface> (static_cast<Interface*> (found));
}

template <typename Interface>
Reference<Interface> create (Steinberg::IPluginFactory& factory, const Steinberg::TUID classId)
{
    void* created = nullptr;
    if (factory.createInstance (classId, Interface::iid, &created) != Steinberg::kResultOk)
        return {};
    return Reference<Interface> (static_cast<Interface*> (created));
}

juce::String fromVst3String (const Steinberg::Vst::String128 text)
{
    // A String128 holds UTF-16 code units ending at a zero and is read as such.
    return juce::String (juce::CharPointer_UTF16 (reinterpret_cast<const juce::CharPointer_UTF16::CharType*> (text)));
}
} // namespace

// The module's objects are disconnected, terminated and released before the
// module is told to exit, and the library closes last.
struct Vst3MidiMapping::Module
{
    ~Module()
    {
        // Disconnected both ways, matching the two connect calls in open.
        if (componentPoint != nullptr && controllerPoint != nullptr)
        {
            componentPoint->disconnect (controllerPoint.get());
            controllerPoint->disconnect (componentPoint.get());
        }
        if (controller != nullptr)
            controller->terminate();
        if (component != nullptr)
            component->terminate();
        // Released in the reverse order of creation; the factory goes only after the objects it
        // made.
        mapping.reset();
        controllerPoint.reset();
        componentPoint.reset();
        controller.reset();
        component.reset();
        factory.reset();
        // exit is set only after ModuleEntry succeeds, so ModuleExit is called only after a
        // successful entry.
        if (exit != nullptr)
            exit();
    }

    juce::DynamicLibrary library;
    bool (*exit)() = nullptr;
    Reference<Steinberg::IPluginFactory> factory;
    Reference<Steinberg::Vst::IComponent> component;
    Reference<Steinberg::Vst::IEditController> controller;
    Reference<Steinberg::Vst::IConnectionPoint> componentPoint;
    Reference<Steinberg::Vst::IConnectionPoint> controllerPoint;
    Reference<Steinberg::Vst::IMidiMapping> mapping;
    // Parameter IDs mapped to titles, read once in open, because the mapping answers with IDs.
    std::map<Steinberg::Vst::ParamID, juce::String> titles;
};

Vst3MidiMapping::Vst3MidiMapping() = default;

Vst3MidiMapping::~Vst3MidiMapping() = default;

bool Vst3MidiMapping::open (const juce::File& bundle, juce::String& error)
{
    const auto fail = [&] (const juce::String& message)
    {
        error = message + " (" + bundle.getFullPathName() + ")";
        // Resetting the module runs its destructor, which undoes whichever steps succeeded.
        module.reset();
        return false;
    };

    // Exactly one .so file anywhere under Contents is accepted; none or several fail.
    const auto binaries = bundle.getChildFile ("Contents").findChildFiles (juce::File::findFiles, true, "*.so");
    module = std::make_unique<Module>();
    if (binaries.size() != 1 || ! module->library.open (binaries[0].getFullPathName()))
        return fail ("no loadable module in the VST3 bundle");

    auto* entry = reinterpret_cast<bool (*) (void*)> (module->library.getFunction ("ModuleEntry"));
    auto* getFactory =
        reinterpret_cast<Steinberg::IPluginFactory* (*) ()> (module->library.getFunction ("GetPluginFactory"));
    auto* exit = reinterpret_cast<bool (*)()> (module->library.getFunction ("ModuleExit"));
    // All three entry points must exist before ModuleEntry is called with the library's native
    // handle.
    if (entry == nullptr || getFactory == nullptr || exit == nullptr || ! entry (module->library.getNativeHandle()))
        return fail ("the module does not start");
    module->exit = exit;
    module->factory.reset (getFactory());
    if (module->factory == nullptr)
        return fail ("the module gives no factory");

    // The first class in the audio effect category becomes the component; the loop stops once one
    // is created, and a class that cannot be created is passed over.
    for (Steinberg::int32 i = 0; i < module->factory->countClasses() && module->component == nullptr; ++i)
    {
        Steinberg::PClassInfo info {};
        if (module->factory->getClassInfo (i, &info) == Steinberg::kResultOk &&
            std::strcmp (info.category, kVstAudioEffectClass) == 0)
            module->component = create<Steinberg::Vst::IComponent> (*module->factory, info.cid);
    }
    // Initialised with no host context object.
    if (module->component == nullptr || module->component->initialize (nullptr) != Steinberg::kResultOk)
        return fail ("no audio component");

    Steinberg::TUID controllerId {};
    if (module->component->getControllerClassId (controllerId) != Steinberg::kResultOk)
        return fail ("the component names no edit controller");
    module->controller = create<Steinberg::Vst::IEditController> (*module->factory, controllerId);
    if (module->controller == nullptr || module->controller->initialize (nullptr) != Steinberg::kResultOk)
        return fail ("no edit controller");

    module->componentPoint = query<Steinberg::Vst::IConnectionPoint> (module->component.get());
    module->controllerPoint = query<Steinberg::Vst::IConnectionPoint> (module->controller.get());
    if (module->componentPoint == nullptr || module->controllerPoint == nullptr)
        return fail ("the component and edit controller cannot be connected");
    // Connected both ways so that the component and the controller can exchange messages as they
    // do under a host.
    module->componentPoint->connect (module->controllerPoint.get());
    module->controllerPoint->connect (module->componentPoint.get());

    module->mapping = query<Steinberg::Vst::IMidiMapping> (module->controller.get());
    if (module->mapping == nullptr)
        return fail ("the edit controller has no MIDI mapping");

    // A parameter whose info cannot be read gets no title; a lookup for its ID then reports the ID
    // instead.
    for (Steinberg::int32 i = 0; i < module->controller->getParameterCount(); ++i)
    {
        Steinberg::Vst::ParameterInfo info {};
        if (module->controller->getParameterInfo (i, info) == Steinberg::kResultOk)
            module->titles[info.id] = fromVst3String (info.title);
    }
    return true;
}

std::optional<juce::String> Vst3MidiMapping::getAssignedParameter (int channel, int controller) const
{
    Steinberg::Vst::ParamID id = 0;
    // Asks for event bus 0; only kResultTrue counts as an assignment, so kResultFalse and any
    // error both give nullopt.
    if (module->mapping->getMidiControllerAssignment (
            0, (Steinberg::int16) channel, (Steinberg::Vst::CtrlNumber) controller, id) != Steinberg::kResultTrue)
        return std::nullopt;

    const auto title = module->titles.find (id);
    // An ID without a title still comes back as text, so the caller sees an assignment to an
    // unknown parameter.
    return title != module->titles.end() ? title->second : "no parameter has the ID " + juce::String (id);
}
