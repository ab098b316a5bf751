/*
 * Reads one building definition from its JSON entry: placement flags, bounded amounts, optional
 * per-trip generators, the build-panel text made from them, and the mesh variants. A bad value is
 * reported, and reading goes on with a default except where the variant checks return early, so
 * one constructor call walks the whole entry. Variants are copies of meshes found in
 * MY_ResourceManager::scenario. They are weighed as a set against the mesh budgets before any is
 * made, and each holds one reference that the destructor releases.
 */
#include "AssetBuilding.h"

#include "GameStats.h"
#include "MY_ResourceManager.h"

#include "assets/AssetMesh.h"
#include "assets/AssetTexture.h"
#include "assets/Scenario.h"
#include "core/JsonUtils.h"
#include "core/Log.h"
#include "rendering/MeshInterface.h"

#include <cmath>
#include <sstream>

namespace {

// The first element of an optional list of ids as text; "" when there is none.
std::string firstId(const Json::Value& json, const std::string& key, const std::string& where) {
    // An absent key and an explicit null both mean no texture was named; only a value that is not
    // a list is refused.
    const Json::Value* list = orva::findMember(json, key);
    if (list == nullptr || list->isNull()) {
        return "";
    }
    if (!list->isArray()) {
        orva::refuseValue(where, "\"" + key + "\"", "a list of ids", *list,
                          "Fix the value, or remove the key for the default texture.");
        return "";
    }
    if (list->empty()) {
        return "";
    }
    // Only the first element is read; later ones are neither checked nor used. Numbers and
    // booleans pass the conversion test and come back as their text.
    const Json::Value& first = (*list)[0];
    if (!first.isConvertibleTo(Json::stringValue)) {
        orva::refuseValue(where, "\"" + key + "\"[0]", "an id", first, "Fix the value.");
        return "";
    }
    return first.asString();
}

// The tower adds these up trip after trip: past this a stat would soon be
// infinite, which no player could read or undo.
constexpr double largestAmount = 1.0e6;

// A number of the definition (optional, 0 when absent) within largestAmount
// either way; any other refuses the file.
float readAmount(const Json::Value& json, const char* key, const std::string& where) {
    // readFloat supplies the value or the 0 default; the bound below is then checked on the JSON's
    // own double, before it is narrowed to float.
    const float value = orva::readFloat(json, key, 0.0f, where);
    const Json::Value* member = orva::findMember(json, key);
    // The negated <= also refuses a value that compares false with everything. For example, 2e6 is
    // refused and yields 0, while -1e6 is kept; non-numeric members are left to readFloat.
    if (member != nullptr && member->isNumeric() && !(std::fabs(member->asDouble()) <= largestAmount)) {
        orva::refuseValue(where, "\"" + std::string(key) + "\"",
                          "a number from -" + orva::numberText(largestAmount) + " to " +
                              orva::numberText(largestAmount),
                          *member, "Fix the value.");
        return 0.0f;
    }
    return value;
}

void writeEffect(std::ostringstream& text, bool lost, float amount, const char* unit) {
    // The sign comes from lost rather than from amount, so each caller decides which direction
    // counts as a loss; the magnitude is printed unsigned.
    text << (lost ? "-" : "+") << std::abs(amount) << unit << "\n";
}

} // namespace

AssetBuilding::AssetBuilding(Json::Value json, Scenario* scenario) : Asset(json, scenario) {
    const std::string where = describe();
    support = orva::readBool(json, "support", false, where);
    empty = orva::readBool(json, "empty", false, where);
    aerial = orva::readBool(json, "aerial", false, where);
    capacity = readAmount(json, "capacity", where);
    cost = readAmount(json, "cost", where);
    weight = readAmount(json, "weight", where);
    const std::string text = orva::readString(json, "description", "", where);
    // Must run before describeEffects, which reads foodGen, moraleGen and moneyGen; called later,
    // the text would show their 0 defaults and leave out the generator lines.
    readGenerators(json, where);
    description = describeEffects(cost, weight, capacity, foodGen, moraleGen, moneyGen, text);
    buildVariants(json, where);
}

AssetBuilding::~AssetBuilding() {
    // Variants that placed buildings still show outlive the definition.
    for (MeshInterface* mesh : meshes) {
        mesh->decrementAndDelete();
    }
    meshes.clear();
}

AssetBuilding* AssetBuilding::create(Json::Value json, Scenario* scenario) {
    return new AssetBuilding(json, scenario);
}

std::string AssetBuilding::describeEffects(float cost, float weight, float capacity, float foodGen,
                                           float moraleGen, float moneyGen, const std::string& text) {
    std::ostringstream lines;
    // Amounts within statEpsilon of zero get no line. A positive cost or weight is a loss, so a
    // cost of 20 prints "-20 money".
    if (std::abs(cost) > statEpsilon) {
        writeEffect(lines, cost > 0.0f, cost, " money");
    }
    if (std::abs(weight) > statEpsilon) {
        writeEffect(lines, weight > 0.0f, weight, " buoyancy");
    }
    // Capacity alone is tested against zero, so even a tiny one shows.
    if (capacity != 0.0f) {
        writeEffect(lines, capacity < 0.0f, capacity, " max tenants");
    }
    if (std::abs(foodGen) > statEpsilon) {
        // Generators are losses only when negative: moneyGen 10 prints "+10 money/trip" and
        // moraleGen -2 prints "-2 morale/trip".
        writeEffect(lines, foodGen < 0.0f, foodGen, " food/trip");
    }
    if (std::abs(moraleGen) > statEpsilon) {
        writeEffect(lines, moraleGen < 0.0f, moraleGen, " morale/trip");
    }
    if (std::abs(moneyGen) > statEpsilon) {
        writeEffect(lines, moneyGen < 0.0f, moneyGen, " money/trip");
    }
    // The empty line is written even when no effect line was, so a definition without effects
    // yields a leading newline before its text.
    lines << "\n" << text;
    return lines.str();
}

void AssetBuilding::readGenerators(const Json::Value& json, const std::string& where) {
    const Json::Value* generates = orva::findMember(json, "generates");
    // Without a generates object all three generators keep their 0 initialisers.
    if (generates == nullptr || generates->isNull()) {
        return;
    }
    if (!generates->isObject()) {
        orva::refuseValue(where, "\"generates\"", "an object of \"food\", \"morale\" and \"money\"", *generates,
                          "Fix the value, or remove the key for none.");
        return;
    }
    const std::string generatesWhere = where + ", \"generates\"";
    foodGen = readAmount(*generates, "food", generatesWhere);
    moraleGen = readAmount(*generates, "morale", generatesWhere);
    moneyGen = readAmount(*generates, "money", generatesWhere);
}

void AssetBuilding::buildVariants(const Json::Value& json, const std::string& where) {
    const Json::Value* meshIds = orva::findMember(json, "meshes");
    const bool listed = meshIds != nullptr && !meshIds->isNull();
    // Reported without returning: every later step also needs an array, so control falls through
    // to the no-mesh message at the end.
    if (listed && !meshIds->isArray()) {
        orva::refuseValue(where, "\"meshes\"", "a list of mesh ids", *meshIds, "Fix the value.");
    }
    Scenario* main = MY_ResourceManager::scenario;
    // In that case the variants are skipped below, meshes stays empty, and the closing message
    // reports it too.
    if (listed && meshIds->isArray() && main == nullptr) {
        Log::error(where + ": no main scenario to find its meshes and textures in.");
    }
    // Checked before any lookup, and returning here skips the closing no-mesh message; 65 ids log
    // this and build nothing.
    if (listed && meshIds->isArray() && meshIds->size() > maxListedMeshes) {
        Log::error(where + ": \"meshes\" lists " + std::to_string(meshIds->size()) + " mesh ids, more than the " +
                   std::to_string(maxListedMeshes) + " a building may list; the file is refused. List each variant once.");
        return;
    }
    if (listed && meshIds->isArray() && main != nullptr) {
        const std::string textureId = firstId(json, "textures", where);
        std::vector<MeshInterface*> shapes;
        MeshAmount copies;
        for (Json::ArrayIndex i = 0; i < meshIds->size(); ++i) {
            const Json::Value& element = (*meshIds)[i];
            // Null is excluded by hand because it passes the string conversion test; a number
            // passes and is looked up by its text.
            if (!element.isConvertibleTo(Json::stringValue) || element.isNull()) {
                orva::refuseValue(where, "\"meshes\"[" + std::to_string(i) + "]", "a mesh id", element,
                                  "Fix the element or remove it.");
                continue;
            }
            const std::string meshId = element.asString();
            // Named here rather than by getMesh, which knows neither the
            // building nor its file.
            auto* shape = dynamic_cast<AssetMesh*>(main->findAsset("mesh", meshId));
            // The cast also turns an asset of another class into null, so that asset is refused
            // like an unknown id.
            if (shape == nullptr) {
                orva::refuseValue(where, "\"meshes\"[" + std::to_string(i) + "]",
                                  "the id of a mesh in \"" + main->src + "\"", element,
                                  "Fix the id, or add the mesh to \"" + main->src + "\".");
                continue;
            }
            if (shape->meshes.empty()) {
                Log::error(where + ": mesh \"" + meshId + "\" holds no mesh; the file is refused. Name a mesh "
                                   "whose file has faces.");
                continue;
            }
            // Only the first mesh of each asset becomes a variant; an id listed twice yields two
            // variants, each weighed.
            shapes.push_back(shape->meshes.front());
            copies += shapes.back()->amount();
        }
        // All the copies are weighed before the first is made, in memory and on the card.
        const Holding holding{"variants", "", "the entry was refused. Use fewer or smaller meshes.", true};
        // On failure nothing has been copied and meshes stays empty; returning also skips the
        // closing message.
        if (!holdMeshes(shares, copies, holding)) {
            return;
        }
        for (MeshInterface* shape : shapes) {
            auto* variant = new TriMesh(true);
            variant->insertVertices(shape);
            variant->pushTexture(main->getTexture(textureId)->texture);
            meshes.push_back(variant);
            // The single reference the destructor releases.
            variant->incrementReferenceCount();
        }
    }
    // Choosing what a placed building shows needs at least one variant.
    if (meshes.empty()) {
        Log::error(where + ": no mesh to show; the file is refused. List at least one mesh id in \"meshes\".");
    }
}

void AssetBuilding::load() {
    NodeLoadable::load();
}

void AssetBuilding::unload() {
    NodeLoadable::unload();
}
