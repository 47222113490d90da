/*
 * Binds IndexedDB for script in two parts. The first is a constructor named "indexedDB" carrying
 * open, deleteDatabase, cmp and databaseNames. The second is a script class of the same name,
 * whose instances wrap an IdbDatabase and expose the db_, store_ and trans_ functions. Each
 * function reads its arguments through a TavixNativeCall and forwards them to the IndexedDB
 * namespace; results come back as return values or through the script's callback object. The
 * database functions go through databaseCallback, which gets the IdbDatabase from the script
 * object. installIndexedDBClass only registers publishIndexedDB under the class name.
 */
#include "runtime/services/storage/IdbDatabase.h"

#include "runtime/core/JsConvert.h"
#include "runtime/core/ScriptBinding.h"
#include "runtime/core/ScriptClassList.h"
#include "runtime/core/TavixNativeCall.h"
#include "runtime/services/storage/IndexedDB.h"
#include "runtime/services/storage/IndexedDBScriptClass.h"

#include <rapidjson/stringbuffer.h>
#include <rapidjson/writer.h>

#include <string>

namespace tavix {

namespace {

// --- functions of the `indexedDB` object itself

JSValueRef openDatabase(const TavixNativeCall& call) {
    ObjectRef<CoreObject> callback = call.object(2);
    // The arguments are name, version and callback. With only one argument, the version passed is
    // 0.
    IndexedDB::open(call.text(0), call.count() > 1 ? call.uint32(1) : 0, callback.get());
    return call.undefinedResult();
}

JSValueRef deleteDatabase(const TavixNativeCall& call) {
    // The arguments are the database name, then the callback.
    ObjectRef<CoreObject> callback = call.object(1);
    IndexedDB::deleteDatabase(call.text(0), callback.get());
    return call.undefinedResult();
}

// The names of the databases on disk as a JSON array; a name that is not UTF-8 (a file that the
// store did not make) is left out.
JSValueRef listDatabases(const TavixNativeCall& call) {
    // Each name is written on its own through a validating Writer. A name with invalid UTF-8 makes
    // writer.String fail and is skipped without spoiling the array.
    std::string json = "[";
    for (const std::string& name : IndexedDB::databaseNames()) {
        rapidjson::StringBuffer item;
        rapidjson::Writer<rapidjson::StringBuffer, rapidjson::UTF8<>, rapidjson::UTF8<>, rapidjson::CrtAllocator,
                          rapidjson::kWriteValidateEncodingFlag>
            writer(item);
        if (writer.String(name.data(), static_cast<rapidjson::SizeType>(name.size()))) {
            // json is just "[" until a name is added, so a comma precedes every name but the
            // first, giving ["a","b"].
            json += json.size() > 1 ? "," : "";
            json.append(item.GetString(), item.GetSize());
        }
    }
    json += "]";
    return call.textResult(json);
}

JSValueRef compareKeys(const TavixNativeCall& call) {
    // Both keys are read as text, and the number IndexedDB::cmp gives is returned to script
    // unchanged.
    return call.numberResult(IndexedDB::cmp(call.text(0), call.text(1)));
}

constexpr ScriptFunctionEntry kObjectFunctions[] = {
    {"open", tavixNativeCallback<openDatabase>},
    {"deleteDatabase", tavixNativeCallback<deleteDatabase>},
    {"cmp", tavixNativeCallback<compareKeys>},
    {"databaseNames", tavixNativeCallback<listDatabases>},
};

// --- functions of a database object

using DatabaseFunction = JSValueRef (*)(IdbDatabase& db, const TavixNativeCall& call);

// A call on an object without a database does nothing.
template <DatabaseFunction Function>
JSValueRef databaseCallback(JSContextRef context, JSObjectRef, JSObjectRef thisObject, size_t argc,
                            const JSValueRef argv[], JSValueRef*) {
    IdbDatabase* db = privateObject<IdbDatabase>(thisObject);
    TavixNativeCall call(context, argc, argv);
    return db ? Function(*db, call) : call.undefinedResult();
}

// The key is converted from the raw script value, not from its text form.
IdbValue keyArg(const TavixNativeCall& call, size_t index) {
    return idbValueFromScript(call.context(), call.raw(index));
}

JSValueRef createObjectStore(IdbDatabase& db, const TavixNativeCall& call) {
    // The key path defaults to "id". Only a string keyPath in an options object at argument 1
    // replaces it, so {keyPath: 5} or a missing options object keeps "id".
    std::string keyPath = "id";
    if (JSObjectRef options = asObject(call.arg(1))) {
        ScriptValue path = ScriptValue{call.context(), options}.getProperty("keyPath");
        if (path.value && JSValueIsString(call.context(), path.value)) {
            keyPath = jsValueToStdString(path);
        }
    }
    IndexedDB::createObjectStore(db, call.text(0), keyPath);
    return call.undefinedResult();
}

JSValueRef deleteObjectStore(IdbDatabase& db, const TavixNativeCall& call) {
    IndexedDB::deleteObjectStore(db, call.text(0));
    return call.undefinedResult();
}

JSValueRef closeDatabase(IdbDatabase& db, const TavixNativeCall& call) {
    IndexedDB::close(db);
    return call.undefinedResult();
}

JSValueRef hasObjectStore(IdbDatabase& db, const TavixNativeCall& call) {
    return call.boolResult(IndexedDB::objectStore(db, call.text(0)));
}

JSValueRef addValue(IdbDatabase& db, const TavixNativeCall& call) {
    ObjectRef<CoreObject> callback = call.object(1);
    // The arguments are store name, callback, then the value whose members are stored; add takes
    // no key text.
    IndexedDB::add(db, call.text(0), callback.get(), idbMembersFromScript(call.context(), call.raw(2)));
    return call.undefinedResult();
}

JSValueRef clearStore(IdbDatabase& db, const TavixNativeCall& call) {
    ObjectRef<CoreObject> callback = call.object(1);
    IndexedDB::clear(db, call.text(0), callback.get());
    return call.undefinedResult();
}

// A number counts by that number; null, undefined and the empty text count every row.
JSValueRef countRows(IdbDatabase& db, const TavixNativeCall& call) {
    ObjectRef<CoreObject> callback = call.object(1);
    IdbValue key;
    if (JSValueRef raw = call.raw(2);
        raw && !JSValueIsUndefined(call.context(), raw) && !JSValueIsNull(call.context(), raw)) {
        // Only a number is kept as a numeric key. Any other present value is passed as the text
        // call.text gives for it.
        key = JSValueIsNumber(call.context(), raw) ? keyArg(call, 2) : IdbValue(call.text(2));
    }
    IndexedDB::count(db, call.text(0), callback.get(), key);
    return call.undefinedResult();
}

JSValueRef getValue(IdbDatabase& db, const TavixNativeCall& call) {
    ObjectRef<CoreObject> callback = call.object(1);
    // The arguments are store, callback, a text at argument 2 and a converted key at argument 3.
    IndexedDB::get(db, call.text(0), callback.get(), call.text(2), keyArg(call, 3));
    return call.undefinedResult();
}

JSValueRef keyPathOf(IdbDatabase& db, const TavixNativeCall& call) {
    return call.textResult(IndexedDB::getKeyPath(db, call.text(0)));
}

JSValueRef putValue(IdbDatabase& db, const TavixNativeCall& call) {
    ObjectRef<CoreObject> callback = call.object(1);
    // put reads its text at argument 2 and its members at argument 3, one place later than add
    // does.
    IndexedDB::put(db, call.text(0), callback.get(), call.text(2),
                   idbMembersFromScript(call.context(), call.raw(3)));
    return call.undefinedResult();
}

JSValueRef deleteValue(IdbDatabase& db, const TavixNativeCall& call) {
    ObjectRef<CoreObject> callback = call.object(1);
    IndexedDB::remove(db, call.text(0), callback.get(), keyArg(call, 2));
    return call.undefinedResult();
}

JSValueRef createIndex(IdbDatabase& db, const TavixNativeCall& call) {
    // The arguments are store, two texts, and a flag read from argument 3.
    IndexedDB::createIndex(db, call.text(0), call.text(1), call.text(2), call.boolean(3));
    return call.undefinedResult();
}

JSValueRef deleteIndex(IdbDatabase& db, const TavixNativeCall& call) {
    IndexedDB::deleteIndex(db, call.text(0), call.text(1));
    return call.undefinedResult();
}

JSValueRef openKeyCursor(IdbDatabase& db, const TavixNativeCall& call) {
    ObjectRef<CoreObject> callback = call.object(1);
    IndexedDB::openKeyCursor(db, call.text(0), callback.get(),
                             call.count() > 2 ? call.text(2) : std::string());
    return call.undefinedResult();
}

JSValueRef openCursor(IdbDatabase& db, const TavixNativeCall& call) {
    ObjectRef<CoreObject> callback = call.object(1);
    IndexedDB::openCursor(db, call.text(0), callback.get());
    return call.undefinedResult();
}

JSValueRef beginWrites(IdbDatabase& db, const TavixNativeCall& call) {
    // begin and commit return IndexedDB's result to script as a boolean; rollback returns
    // undefined.
    return call.boolResult(IndexedDB::begin(db));
}

JSValueRef commitWrites(IdbDatabase& db, const TavixNativeCall& call) {
    return call.boolResult(IndexedDB::commit(db));
}

JSValueRef rollBackWrites(IdbDatabase& db, const TavixNativeCall& call) {
    IndexedDB::rollback(db);
    return call.undefinedResult();
}

JSValueRef rowNow(IdbDatabase& db, const TavixNativeCall& call) {
    // Unlike store_get, the row comes back as the return value rather than through a callback.
    return call.textResult(IndexedDB::rowNow(db, call.text(0), call.text(1), keyArg(call, 2)));
}

// null when the rows cannot be read.
JSValueRef rowsNow(IdbDatabase& db, const TavixNativeCall& call) {
    std::optional<std::string> rows = IndexedDB::rowsNow(db, call.text(0));
    return rows ? call.textResult(*rows) : JSValueMakeNull(call.context());
}

constexpr JSPropertyAttributes kMethod = kJSPropertyAttributeNone;

// The names are the properties script sees on each database object. The null entry ends the list,
// as JavaScriptCore static function tables require.
constexpr JSStaticFunction kDatabaseFunctions[] = {
    {"db_createObjectStore", databaseCallback<createObjectStore>, kMethod},
    {"db_deleteObjectStore", databaseCallback<deleteObjectStore>, kMethod},
    {"db_close", databaseCallback<closeDatabase>, kMethod},
    {"db_begin", databaseCallback<beginWrites>, kMethod},
    {"db_commit", databaseCallback<commitWrites>, kMethod},
    {"db_rollback", databaseCallback<rollBackWrites>, kMethod},
    {"store_rowNow", databaseCallback<rowNow>, kMethod},
    {"store_rowsNow", databaseCallback<rowsNow>, kMethod},
    {"trans_objectStore", databaseCallback<hasObjectStore>, kMethod},
    {"store_add", databaseCallback<addValue>, kMethod},
    {"store_clear", databaseCallback<clearStore>, kMethod},
    {"store_count", databaseCallback<countRows>, kMethod},
    {"store_get", databaseCallback<getValue>, kMethod},
    {"store_getKeyPath", databaseCallback<keyPathOf>, kMethod},
    {"store_put", databaseCallback<putValue>, kMethod},
    {"store_delete", databaseCallback<deleteValue>, kMethod},
    {"store_createIndex", databaseCallback<createIndex>, kMethod},
    {"store_deleteIndex", databaseCallback<deleteIndex>, kMethod},
    {"store_openKeyCursor", databaseCallback<openKeyCursor>, kMethod},
    {"store_openCursor", databaseCallback<openCursor>, kMethod},
    {nullptr, nullptr, 0},
};

void publishIndexedDB(JSContextRef context, JSObjectRef target) {
    ScriptConstructor made =
        makeConstructor(context, IdbDatabase::scriptClass(), "indexedDB", throwNotConstructor);
    // kObjectFunctions are defined on the constructor object itself, which is then stored on
    // `target` under made.name.
    defineFunctions(context, made.constructor, kObjectFunctions);
    ScriptValue{context, target}.set(made.name.get(), made.constructor);
}

}  // namespace

IdbDatabase::~IdbDatabase() {
    IndexedDB::forgetDatabase(*this);
}

void IdbDatabase::createJSObject(JSContextRef context) {
    // `this` is handed to the wrapper, and privateObject later gives it back to databaseCallback.
    makeWrapper(context, scriptClass(), this);
}

JSClassRef IdbDatabase::scriptClass() {
    // The class is made once, on first call, and the same JSClassRef is returned to every later
    // caller.
    static JSClassRef jsClass = makeScriptClass("indexedDB", nullptr, kDatabaseFunctions);
    return jsClass;
}

void installIndexedDBClass() {
    setScriptClassPublisher("indexedDB", publishIndexedDB);
}

}  // namespace tavix
