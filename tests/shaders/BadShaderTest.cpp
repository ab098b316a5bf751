// Shader texts that do not compile: the error names the program and the file
// (and line) the failing piece came from, quotes the line, and leaves the
// whole text to the informational messages.

#include "GLContext.h"
#include "LogCapture.h"
#include "ScratchDir.h"
#include "SpoiledFiles.h"

#include "rendering/Shader.h"
#include "shaders/ComponentShaderBase.h"
#include "shaders/ShaderComponent.h"
#include "shaders/ShaderComponentMVP.h"

#include <gtest/gtest.h>

#include <chrono>
#include <string>
#include <vector>

namespace {

using Texts = std::vector<std::string>;

// Minimal GLSL 150 stages that compile, so a test can pair one with a broken stage and know which
// stage failed.
const std::string goodVertex = "#version 150\n"
                               "in vec3 aVertexPosition;\n"
                               "void main(){ gl_Position = vec4(aVertexPosition, 1.0); }\n";
const std::string goodFragment = "#version 150\n"
                                 "out vec4 outColor;\n"
                                 "void main(){ outColor = vec4(1.0); }\n";

// Declarations taken from a file, as the water takes its noise, and a body of its own.
class IncludingComponent : public ShaderComponent {
public:
    std::string file;
    std::string body;
    IncludingComponent(ComponentShaderBase* shader, std::string file, std::string body = "")
        : ShaderComponent(shader), file(std::move(file)), body(std::move(body)) {}

    // A uniform line comes before the included file, so the file's lines sit lower in the
    // generated text than in the file. The tests expect errors mapped back to the file's own line
    // numbers.
    std::string vertexDeclarationsText() override { return "uniform float level;\n" + includeFile(file) + "\n"; }
    std::string fragmentDeclarationsText() override { return ""; }
    std::string vertexBodyText() override { return body; }
    std::string fragmentBodyText() override { return ""; }
    std::string outColorText() override { return ""; }
    void configureUniforms(MatrixStack*, RenderOptions*, NodeRenderable*) override {}
};

// Each test gets a fresh scratch directory and captures its own log.
class BadShaderTest : public GLContextTest {
protected:
    ScratchDir scratch;
    LogCapture log;
    Texts errors() const { return log.texts(Log::Level::Error); }
};

} // namespace

TEST_F(BadShaderTest, AFileProgramNamesItsFileBaseTheFileAndTheLine) {
    scratch.write("assets/post.vert", goodVertex);
    scratch.write("assets/post.frag", "#version 150\nout vec4 outColor;\n\nvoid main(){ outColor = vec4(1.0) }\n");
    Shader shader("assets/post", false, false);
    shader.load();
    const Texts reported = errors();
    ASSERT_EQ(reported.size(), 2u);
    const std::string expected = "Shader program \"assets/post\" could not be compiled: its fragment text from "
                                 "\"assets/post.frag\", line 4 (\"void main(){ outColor = vec4(1.0) }\"): 0:4(";
    EXPECT_EQ(reported[0].substr(0, expected.size()), expected) << reported[0];
    // 37 is the length of the closing hint sentence.
    EXPECT_EQ(reported[0].substr(reported[0].size() - 37), "(ORVA_LOG=info shows the whole text.)");
    // A second error follows the compile error, reporting that the program failed to load.
    EXPECT_EQ(reported[1], "Shader program \"assets/post\" could not be loaded: a stage did not compile.");

    // The whole text is there for whoever asks for it, a numbered line each.
    const Texts info = log.texts(Log::Level::Info);
    // Info lines are prefixed with the program, the stage and the line number.
    const std::string numbered = "Shader program \"assets/post\", fragment text 4: void main(){ outColor = vec4(1.0) }";
    EXPECT_NE(std::find(info.begin(), info.end(), numbered), info.end());
}

TEST_F(BadShaderTest, AProgramWhoseFilesAreNoFilesNamesThemWithoutWaiting) {
    // One kind of file that is no file for each; BadFileTest has them all.
    spoiledFile("a pipe").make("pipe.vert");
    spoiledFile("a folder").make("pipe.frag");
    const auto start = std::chrono::steady_clock::now();
    // No load is called; constructing the shader already reports both files.
    Shader shader("pipe", false, false);
    EXPECT_LT(std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count(), 5.0);
    const Texts reported = errors();
    ASSERT_GE(reported.size(), 2u);
    EXPECT_EQ(reported[0], std::string("File \"pipe.vert\" ") + spoiledFile("a pipe").problem);
    EXPECT_EQ(reported[1], std::string("File \"pipe.frag\" ") + spoiledFile("a folder").problem);
    EXPECT_EQ(shader.vertexSource, "");
}

TEST_F(BadShaderTest, AGeneratedProgramTracesTheLineToTheComponentAndTheFileItIncluded) {
    scratch.write("assets/piece.glsl", "// a piece of a program\nfloat halve(float x) {\n\treturn x * 0.5 oops;\n}\n");
    // The shader is reference-counted: the count is raised after new and released with
    // decrementAndDelete at the end. compileShader builds the text from the components, and load
    // compiles it.
    auto* shader = new ComponentShaderBase(true);
    shader->incrementReferenceCount();
    shader->components.push_back(new ShaderComponentMVP(shader));
    shader->components.push_back(new IncludingComponent(shader, "assets/piece.glsl"));
    shader->compileShader();
    shader->load();

    const Texts reported = errors();
    ASSERT_FALSE(reported.empty());
    const std::string expected =
        "Shader program \"generated from ShaderComponentMVP, (anonymous namespace)::IncludingComponent\" could not "
        "be compiled: its vertex text at line ";
    EXPECT_EQ(reported[0].substr(0, expected.size()), expected) << reported[0];
    EXPECT_NE(reported[0].find(", in the vertex declarations of (anonymous namespace)::IncludingComponent, from "
                               "\"assets/piece.glsl\", line 3 (\"return x * 0.5 oops;\"): "),
              std::string::npos)
        << reported[0];
    shader->decrementAndDelete();
}

TEST_F(BadShaderTest, AGeneratedProgramNamesTheComponentWhosePieceFailedAndItsGivenName) {
    // The included file is valid here; the error is in the component's own body.
    scratch.write("assets/piece.glsl", "float halve(float x) { return x * 0.5; }");
    auto* shader = new ComponentShaderBase(true);
    shader->incrementReferenceCount();
    shader->name = "test shader";
    shader->components.push_back(new ShaderComponentMVP(shader));
    shader->components.push_back(new IncludingComponent(shader, "assets/piece.glsl", "gl_Position.x = halve(1.0) +;\n"));
    shader->compileShader();
    shader->load();

    const Texts reported = errors();
    ASSERT_FALSE(reported.empty());
    const std::string expected = "Shader program \"test shader\" could not be compiled: its vertex text at line ";
    EXPECT_EQ(reported[0].substr(0, expected.size()), expected) << reported[0];
    EXPECT_NE(reported[0].find(", in the vertex body of (anonymous namespace)::IncludingComponent (\"gl_Position.x = "
                               "halve(1.0) +;\"): "),
              std::string::npos)
        << reported[0];
    // The error is attributed to the body, so the included file must not be named.
    EXPECT_EQ(reported[0].find("piece.glsl"), std::string::npos) << "the failing line is not the file's";
    shader->decrementAndDelete();
}

TEST_F(BadShaderTest, AnIncludedFileThatIsNoFileIsNamed) {
    // The included file is a pipe, so compileShader alone reports it, and nothing is compiled.
    makeFifo("piece.glsl");
    auto* shader = new ComponentShaderBase(true);
    shader->incrementReferenceCount();
    shader->components.push_back(new IncludingComponent(shader, "piece.glsl"));
    shader->compileShader();
    const Texts reported = errors();
    ASSERT_EQ(reported.size(), 1u);
    EXPECT_EQ(reported[0], "File \"piece.glsl\" is a pipe, not a regular file; it was not read.");
    shader->decrementAndDelete();
}
