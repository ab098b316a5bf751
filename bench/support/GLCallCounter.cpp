/*
 * Counts GL calls by two routes that share one table of named counts. GLEW entry points are
 * counted by swapping GLEW's function pointers for counting wrappers between begin and end. GL 1.1
 * functions are counted by exported definitions that shadow the library's; they always forward and
 * count only while the counting flag is set. begin enrols the hooks once, zeroes every count,
 * swaps the wrappers in and then raises the flag. end lowers the flag and puts the saved pointers
 * back. Counts stay readable until the next begin.
 */
#include "GLCallCounter.h"

#include <GL/glew.h>
#include <dlfcn.h>
#include <type_traits>

namespace {

// swapIn and swapOut stay null for the GL 1.1 entries, which are never swapped.
struct Entry {
    const char* name;
    std::uint64_t count = 0;
    void (*swapIn)() = nullptr;
    void (*swapOut)() = nullptr;
};

bool counting = false;

// Built on first call, so the table exists whenever a pass-on definition or a hook first asks for
// it.
std::vector<Entry>& entries() {
    static std::vector<Entry> table;
    return table;
}

// The index of name in the table, added on first use.
std::size_t entryFor(const char* name, void (*swapIn)() = nullptr, void (*swapOut)() = nullptr) {
    std::vector<Entry>& table = entries();
    for (std::size_t i = 0; i < table.size(); ++i) {
        if (std::string(table[i].name) == name) {
            return i;
        }
    }
    table.push_back({name, 0, swapIn, swapOut});
    return table.size() - 1;
}

// One GLEW function pointer: while counting it points at call, which counts and
// forwards to the driver's function.
template <auto* Slot, typename Pointer = std::remove_reference_t<decltype(*Slot)>>
struct GlewHook;

// Slot is the address of one of GLEW's function pointer variables; the partial specialisation
// takes the result and argument types from that pointer's type.
template <auto* Slot, typename Result, typename... Args>
struct GlewHook<Slot, Result(GLAPIENTRY*)(Args...)> {
    // The driver's pointer, saved by swapIn; each instantiation has its own.
    static inline Result(GLAPIENTRY* original)(Args...) = nullptr;
    static inline std::size_t index = 0;

    // No check of counting is needed, because this wrapper sits in the slot only between begin and
    // end.
    static Result GLAPIENTRY call(Args... args) {
        ++entries()[index].count;
        return original(args...);
    }
    static void swapIn() {
        // The guard stops a second begin from saving call as original, which would make call
        // forward to itself.
        if (*Slot != &call) {
            original = *Slot;
            *Slot = &call;
        }
    }
    static void swapOut() {
        // The slot is restored only if it still holds the wrapper, so a pointer set elsewhere in
        // the meantime is kept.
        if (*Slot == &call) {
            *Slot = original;
        }
    }
    static void enrol(const char* name) { index = entryFor(name, swapIn, swapOut); }
};

// For example, ORVA_GLEW_HOOK(UseProgram) enrols the slot __glewUseProgram under the name
// "glUseProgram".
#define ORVA_GLEW_HOOK(name) GlewHook<&__glew##name>::enrol("gl" #name)

void enrolGlewHooks() {
    static bool enrolled = false;
    // Hooks are enrolled once, on the first begin; GLEW must already have filled the slots by
    // then, since swapIn saves whatever each slot holds.
    if (enrolled) {
        return;
    }
    enrolled = true;
    ORVA_GLEW_HOOK(ActiveTexture);
    ORVA_GLEW_HOOK(BindBuffer);
    ORVA_GLEW_HOOK(BindFramebuffer);
    ORVA_GLEW_HOOK(BindVertexArray);
    ORVA_GLEW_HOOK(BlendEquation);
    ORVA_GLEW_HOOK(BufferData);
    ORVA_GLEW_HOOK(DrawRangeElements);
    ORVA_GLEW_HOOK(EnableVertexAttribArray);
    ORVA_GLEW_HOOK(GenerateMipmap);
    ORVA_GLEW_HOOK(GetUniformLocation);
    ORVA_GLEW_HOOK(IsBuffer);
    ORVA_GLEW_HOOK(IsProgram);
    ORVA_GLEW_HOOK(IsVertexArray);
    ORVA_GLEW_HOOK(Uniform1f);
    ORVA_GLEW_HOOK(Uniform1i);
    ORVA_GLEW_HOOK(Uniform1iv);
    ORVA_GLEW_HOOK(Uniform4f);
    ORVA_GLEW_HOOK(UniformMatrix4fv);
    ORVA_GLEW_HOOK(UseProgram);
    ORVA_GLEW_HOOK(VertexAttribPointer);
}

#undef ORVA_GLEW_HOOK

template <typename Function>
Function nextDefinition(const char* name) {
    // RTLD_NEXT looks up the next definition of name after this object, which is the GL library's
    // own.
    return reinterpret_cast<Function>(dlsym(RTLD_NEXT, name));
}

} // namespace

// The GL 1.1 entry points: these definitions take the place of the driver's for
// the whole program and forward to it.
#define ORVA_GL_PASS_ON(result, name, parameters, arguments)                                   \
    extern "C" result GLAPIENTRY name parameters {                                            \
        static const auto driver = nextDefinition<result(GLAPIENTRY*) parameters>(#name);     \
        static const std::size_t index = entryFor(#name);                                     \
        if (counting) {                                                                       \
            ++entries()[index].count;                                                         \
        }                                                                                     \
        return driver arguments;                                                              \
    }

// The driver pointer and the table entry are both set on a function's first call, so such a
// function appears in the table only after it has been called once.
ORVA_GL_PASS_ON(void, glBindTexture, (GLenum target, GLuint texture), (target, texture))
ORVA_GL_PASS_ON(void, glBlendFunc, (GLenum source, GLenum destination), (source, destination))
ORVA_GL_PASS_ON(void, glClear, (GLbitfield mask), (mask))
ORVA_GL_PASS_ON(void, glClearColor, (GLfloat r, GLfloat g, GLfloat b, GLfloat a), (r, g, b, a))
ORVA_GL_PASS_ON(void, glDepthFunc, (GLenum function), (function))
ORVA_GL_PASS_ON(void, glDisable, (GLenum capability), (capability))
ORVA_GL_PASS_ON(void, glEnable, (GLenum capability), (capability))
ORVA_GL_PASS_ON(void, glGetFloatv, (GLenum name, GLfloat* values), (name, values))
ORVA_GL_PASS_ON(void, glGetIntegerv, (GLenum name, GLint* values), (name, values))
ORVA_GL_PASS_ON(GLboolean, glIsEnabled, (GLenum capability), (capability))
ORVA_GL_PASS_ON(void, glLineWidth, (GLfloat width), (width))
ORVA_GL_PASS_ON(void, glPixelStorei, (GLenum name, GLint value), (name, value))
ORVA_GL_PASS_ON(void, glTexParameteri, (GLenum target, GLenum name, GLint value), (target, name, value))
ORVA_GL_PASS_ON(void, glViewport, (GLint x, GLint y, GLsizei w, GLsizei h), (x, y, w, h))

#undef ORVA_GL_PASS_ON

void GLCallCounter::begin() {
    enrolGlewHooks();
    for (Entry& entry : entries()) {
        entry.count = 0;
        if (entry.swapIn != nullptr) {
            entry.swapIn();
        }
    }
    // The flag is raised after the swaps, so counting starts only once every hook is in place.
    counting = true;
}

void GLCallCounter::end() {
    // The flag drops before the pointers are restored, so the pass-on definitions stop counting
    // first.
    counting = false;
    for (Entry& entry : entries()) {
        if (entry.swapOut != nullptr) {
            entry.swapOut();
        }
    }
}

std::uint64_t GLCallCounter::total() {
    std::uint64_t sum = 0;
    for (const Entry& entry : entries()) {
        sum += entry.count;
    }
    return sum;
}

std::uint64_t GLCallCounter::count(const std::string& function) {
    for (const Entry& entry : entries()) {
        // Names no hook enrolled, and GL 1.1 functions never called, give 0.
        if (function == entry.name) {
            return entry.count;
        }
    }
    return 0;
}

std::vector<std::pair<std::string, std::uint64_t>> GLCallCounter::calls() {
    std::vector<std::pair<std::string, std::uint64_t>> result;
    // Order is that of the table: GLEW hooks in enrolment order, then GL 1.1 functions in order of
    // first call.
    for (const Entry& entry : entries()) {
        if (entry.count > 0) {
            result.emplace_back(entry.name, entry.count);
        }
    }
    return result;
}
