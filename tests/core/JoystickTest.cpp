/*
 * Swaps the GLFW joystick calls for fakes that report one controller, then checks how Joystick and
 * JoystickVirtual turn its name, buttons and axes into a mapping and per-poll states. The fixture
 * installs the fakes in SetUp and puts the saved calls back in TearDown. Each test edits the
 * shared pad between calls to update(). The helpers compare the mapping as one fixed-order array
 * of 20 fields and the button maps as sets of codes.
 */
#include "core/Joystick.h"
#include "core/JoystickVirtual.h"
#include "core/Keyboard.h"
#include "core/Step.h"

#include <GLFW/glfw3.h>
#include <array>
#include <gtest/gtest.h>
#include <map>
#include <set>
#include <string>
#include <vector>

namespace {

// A controller in slot 0 as the GLFW calls would report it.
struct FakePad {
    bool present = false;
    std::string name;
    std::vector<unsigned char> buttons;
    std::vector<float> axes;
};

// The one state every fake reads; SetUp replaces it with a default, absent pad before each test.
FakePad pad;

// Only slot 0 can be present, so any other slot reads as no controller.
int fakePresent(int slot) {
    return slot == 0 && pad.present ? GLFW_TRUE : GLFW_FALSE;
}

const char* fakeName(int slot) {
    return fakePresent(slot) ? pad.name.c_str() : nullptr;
}

// An absent pad or an empty axis list gives a count of 0 and a null pointer, as GLFW reports for a
// missing joystick.
const float* fakeAxes(int slot, int* count) {
    *count = fakePresent(slot) ? static_cast<int>(pad.axes.size()) : 0;
    return *count > 0 ? pad.axes.data() : nullptr;
}

const unsigned char* fakeButtons(int slot, int* count) {
    *count = fakePresent(slot) ? static_cast<int>(pad.buttons.size()) : 0;
    return *count > 0 ? pad.buttons.data() : nullptr;
}

class JoystickTest : public ::testing::Test {
protected:
    // Initialised when the fixture is constructed, before SetUp installs the fakes, so it holds
    // the calls that were in place and TearDown can restore them.
    orva::JoystickDevice saved = orva::joystickDevice;
    Step step;

    void SetUp() override {
        pad = FakePad();
        orva::joystickDevice = {fakePresent, fakeName, fakeAxes, fakeButtons};
    }
    void TearDown() override { orva::joystickDevice = saved; }
};

using Mapping = std::array<int, 20>;

// The field order here fixes the layout of the Mapping constants below: eleven face, stick,
// shoulder and menu buttons, four d-pad buttons, then five axes.
Mapping mappingOf(const Joystick& j) {
    return {j.faceButtonDown, j.faceButtonUp, j.faceButtonLeft, j.faceButtonRight, j.leftStickButton,
            j.rightStickButton, j.leftShoulderButton, j.rightShoulderButton, j.selectButton, j.auxButton,
            j.startButton, j.dpadDown, j.dpadUp, j.dpadLeft, j.dpadRight,
            j.axisLeftX, j.axisLeftY, j.axisZ, j.axisRightY, j.axisRightX};
}

const Mapping none{-1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1};
const Mapping playStation{-1, -1, 3, 0, 4, 6, -1, -1, -1, 1, 7, -1, 5, -1, -1, -1, -1, -1, -1, -1};
const Mapping standard{0, 3, 2, 1, 8, 9, 4, 5, 6, -1, 7, 11, 10, 12, 13, 0, 1, 2, 3, 4};

// Each button map is expected to send a code to itself, so each entry is checked and only the keys
// are compared.
std::set<int> keysOf(const std::map<int, int>& m) {
    std::set<int> keys;
    for (const auto& entry : m) {
        EXPECT_EQ(entry.first, entry.second);
        keys.insert(entry.first);
    }
    return keys;
}

struct ButtonSets {
    std::set<int> held, pressed, released;
};

void expectButtons(const Joystick& j, const ButtonSets& expected) {
    EXPECT_EQ(keysOf(j.buttonsHeld), expected.held);
    EXPECT_EQ(keysOf(j.buttonsPressed), expected.pressed);
    EXPECT_EQ(keysOf(j.buttonsReleased), expected.released);
}

} // namespace

TEST_F(JoystickTest, MappingIsChosenByTheControllersExactName) {
    struct Case {
        bool present;
        const char* name;
        const char* expectedName;
        Mapping expected;
    };
    // Matching is exact: a suffix or a change of case falls back to the standard mapping. An
    // absent controller gets the fallback name and the none mapping whatever name the pad holds.
    const Case cases[] = {
        {true, "Wireless Controller", "Wireless Controller", playStation},
        {true, "PLAYSTATION(R)3 Controller", "PLAYSTATION(R)3 Controller", playStation},
        {true, "Wireless Controller 2", "Wireless Controller 2", standard},
        {true, "wireless controller", "wireless controller", standard},
        {true, "Xbox 360 Controller", "Xbox 360 Controller", standard},
        {false, "Wireless Controller", "No controller found", none},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.name) + (c.present ? "" : ", absent"));
        pad.present = c.present;
        pad.name = c.name;
        // Constructed anew in each case, because the name and the mapping are read at
        // construction.
        Joystick joystick(0, 0.2f);
        EXPECT_EQ(joystick.name, c.expectedName);
        EXPECT_EQ(mappingOf(joystick), c.expected);
        EXPECT_EQ(joystick.id, 0);
        EXPECT_FLOAT_EQ(joystick.deadZone, 0.2f);
    }
}

TEST_F(JoystickTest, ButtonStatesFollowThePolls) {
    pad.present = true;
    pad.name = "Xbox 360 Controller";
    Joystick joystick(0, 0.25f);
    struct Poll {
        std::vector<unsigned char> buttons;
        ButtonSets expected;
    };
    // With 1 as down and 0 as up, a button is pressed in the poll it goes down, released in the
    // poll it goes up, and held in between. For example, {1,1,0} after {1,0,0} adds only button 1
    // to pressed.
    const Poll polls[] = {
        {{1, 0, 0}, {{0}, {0}, {}}},
        {{1, 1, 0}, {{0, 1}, {1}, {}}},
        {{0, 1, 0}, {{1}, {}, {0}}},
        {{0, 0, 0}, {{}, {}, {1}}},
        {{0, 0, 0}, {{}, {}, {}}},
        {{1, 0, 1}, {{0, 2}, {0, 2}, {}}},
        // A state that is neither up nor down forgets the button.
        {{2, 0, 1}, {{2}, {}, {}}},
        // With the controller gone nothing is reported, so nothing changes.
        {{}, {{2}, {}, {}}},
    };
    for (std::size_t i = 0; i < std::size(polls); ++i) {
        SCOPED_TRACE("poll " + std::to_string(i + 1));
        pad.buttons = polls[i].buttons;
        joystick.update(&step);
        expectButtons(joystick, polls[i].expected);
    }
}

TEST_F(JoystickTest, AxesKeepThePollBeforeAndAreReadEvenFromALateController) {
    // Plugged in after construction: no name and no mapping, but polled all the same.
    Joystick joystick(0, 0.25f);
    pad.present = true;
    pad.name = "Xbox 360 Controller";
    using Axes = std::map<int, float>;
    struct Poll {
        bool present;
        std::vector<float> axes;
        Axes expected;
        Axes expectedPrevious;
    };
    // previousAxes is the axes map from the poll before. After two absent polls both maps are
    // empty.
    const Poll polls[] = {
        {true, {0.5f, -1.0f}, {{0, 0.5f}, {1, -1.0f}}, {}},
        {true, {0.25f}, {{0, 0.25f}}, {{0, 0.5f}, {1, -1.0f}}},
        {false, {}, {}, {{0, 0.25f}}},
        {false, {}, {}, {}},
    };
    for (std::size_t i = 0; i < std::size(polls); ++i) {
        SCOPED_TRACE("poll " + std::to_string(i + 1));
        pad.present = polls[i].present;
        pad.axes = polls[i].axes;
        joystick.update(&step);
        EXPECT_EQ(joystick.axes, polls[i].expected);
        EXPECT_EQ(joystick.previousAxes, polls[i].expectedPrevious);
    }
    // The controller appeared only after construction, so the name and mapping stay the fallback
    // ones even though its axes were read.
    EXPECT_EQ(joystick.name, "No controller found");
    EXPECT_EQ(mappingOf(joystick), none);
}

TEST_F(JoystickTest, VirtualJoystickPlaysOnTheKeyboard) {
    Keyboard& keyboard = Keyboard::getInstance();
    JoystickVirtual joystick(0, 0.25f);
    EXPECT_EQ(joystick.name, "Virtual Joystick");
    EXPECT_EQ(joystick.keyboard, &keyboard);
    EXPECT_FLOAT_EQ(joystick.deadZone, 0.25f);
    // These are key codes, not controller indices: the step that presses every button key expects
    // these same numbers in its sets.
    const Mapping keys{322, 328, 324, 326, -1, -1, 81, 69, 32, -1, 256, 83, 87, 65, 68, 0, 1, 2, 3, 4};
    EXPECT_EQ(mappingOf(joystick), keys);

    using Axes = std::map<int, float>;
    struct StepCase {
        std::vector<int> press;
        std::vector<int> release;
        ButtonSets expected;
        Axes axes;
    };
    const int W = GLFW_KEY_W, A = GLFW_KEY_A, D = GLFW_KEY_D, Q = GLFW_KEY_Q;
    // All five axes are reported in every step, at -1, 0 or 1. For example, W held gives axis 1
    // the value -1, and S gives it 1.
    const StepCase steps[] = {
        {{W}, {}, {{W}, {W}, {}}, {{0, 0}, {1, -1}, {2, 0}, {3, 0}, {4, 0}}},
        {{}, {}, {{W}, {}, {}}, {{0, 0}, {1, -1}, {2, 0}, {3, 0}, {4, 0}}},
        {{}, {}, {{W}, {}, {}}, {{0, 0}, {1, -1}, {2, 0}, {3, 0}, {4, 0}}},
        {{}, {W}, {{}, {}, {W}}, {{0, 0}, {1, 0}, {2, 0}, {3, 0}, {4, 0}}},
        {{}, {}, {{}, {}, {}}, {{0, 0}, {1, 0}, {2, 0}, {3, 0}, {4, 0}}},
        // Opposite keys cancel on the axis while both count as held buttons.
        {{A, D}, {}, {{A, D}, {A, D}, {}}, {{0, 0}, {1, 0}, {2, 0}, {3, 0}, {4, 0}}},
        {{}, {A}, {{D}, {}, {A}}, {{0, 1}, {1, 0}, {2, 0}, {3, 0}, {4, 0}}},
        // Stick keys that are no buttons.
        {{GLFW_KEY_S, GLFW_KEY_I, GLFW_KEY_L, GLFW_KEY_Z},
         {D},
         {{GLFW_KEY_S}, {GLFW_KEY_S}, {D}},
         {{0, 0}, {1, 1}, {2, -1}, {3, -1}, {4, 1}}},
        {{GLFW_KEY_K, GLFW_KEY_J, GLFW_KEY_C},
         {GLFW_KEY_S, GLFW_KEY_I, GLFW_KEY_L, GLFW_KEY_Z},
         {{}, {}, {GLFW_KEY_S}},
         {{0, 0}, {1, 0}, {2, 1}, {3, 1}, {4, -1}}},
        // Every button key, in one step.
        {{Q, GLFW_KEY_E, GLFW_KEY_KP_8, GLFW_KEY_KP_2, GLFW_KEY_KP_4, GLFW_KEY_KP_6, GLFW_KEY_SPACE,
          GLFW_KEY_ESCAPE},
         {GLFW_KEY_K, GLFW_KEY_J, GLFW_KEY_C},
         {{Q, 69, 328, 322, 324, 326, 32, 256}, {Q, 69, 328, 322, 324, 326, 32, 256}, {}},
         {{0, 0}, {1, 0}, {2, 0}, {3, 0}, {4, 0}}},
    };
    for (std::size_t i = 0; i < std::size(steps); ++i) {
        SCOPED_TRACE("step " + std::to_string(i + 1));
        for (int key : steps[i].press) {
            keyboard.keyDownListener(key);
        }
        for (int key : steps[i].release) {
            keyboard.keyUpListener(key);
        }
        // The joystick update comes first, so it reads this step's key changes before the
        // keyboard's update ends the step.
        joystick.update(&step);
        keyboard.update(&step);
        expectButtons(joystick, steps[i].expected);
        EXPECT_EQ(joystick.axes, steps[i].axes);
        // The virtual joystick never fills previousAxes.
        EXPECT_TRUE(joystick.previousAxes.empty());
    }
}

TEST_F(JoystickTest, VirtualJoystickOverAControllerKeepsTheButtonsKeysDoNotSet) {
    pad.present = true;
    pad.name = "Wireless Controller";
    JoystickVirtual joystick(0, 0.25f);
    EXPECT_EQ(joystick.name, "Virtual Joystick");
    // Where the key mapping has -1 (the two stick buttons and aux), the PlayStation entries 4, 6
    // and 1 remain.
    const Mapping keysOverPlayStation{322, 328, 324, 326, 4, 6, 81, 69, 32, 1, 256, 83, 87, 65, 68, 0, 1, 2, 3, 4};
    EXPECT_EQ(mappingOf(joystick), keysOverPlayStation);

    // The controller's own buttons are not read.
    pad.buttons = {1, 1, 1, 1, 1, 1, 1, 1};
    // Every fake button reads as down, yet all three sets stay empty.
    joystick.update(&step);
    expectButtons(joystick, {});
}
