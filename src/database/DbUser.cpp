// The database users (see DbUser.h).
#include "database/DbUser.h"

#include "foundation/FileLogEntries.h"
#include "foundation/SystemTL.h"
#include "platform/os/FileOps.h"
#include "platform/os/FileSystem.h"
#include "platform/os/Paths.h"
#include "platform/os/System.h"

namespace {

String WithDelim(const String& Dir) {
    return !Dir.empty() && (Dir.back() == u'/' || Dir.back() == u'\\') ? Dir : Dir + PathDelim;
}

const char16_t* const kFileName = u"UserId.Sys";
// The [Database] Backend value of the embedded database.
const char16_t* const kEmbeddedBackend = u"SQLite";

bool IsAbsolute(const String& Path) {
    return (!Path.empty() && (Path[0] == u'/' || Path[0] == u'\\')) || (Path.size() > 1 && Path[1] == u':');
}

// The four folders UserId.Sys is looked for in, in order, each ending with a separator.
std::vector<String> CandidateFolders() {
    const String host = WithDelim(ExtractFileDir(HostProgramPath()));
    const String module = WithDelim(ExtractFileDir(ThisModulePath()));
    const String home = OsSystem::GetEnv(u"VELMORA_HOME").value_or(String());
    return {host, module, host + u".." + PathDelim, home + PathDelim};
}

// UserId.Sys in Folder in any letter case: a file copied from a Windows installation keeps the case it
// had there (UserID.sys, userid.sys), and Windows finds it as it is. The name as the code spells it comes
// first, then the first of the others in the order of their names; empty when there is none.
String FindInAnyCase(const String& Folder) {
    const String exact = Folder + kFileName;
    if (FileExists(exact)) return exact;
    String name;
    for (const OsFiles::TFileEntry& e : OsFiles::FindEntries(Folder + u"*"))
        if (SameText(e.Name, kFileName) && (name.empty() || e.Name < name) && FileExists(Folder + e.Name))
            name = e.Name;
    return name.empty() ? String() : Folder + name;
}

}  // namespace

String StripBrackets(const String& S) {
    String out;
    for (Char c : S)
        if (c != u'[' && c != u']') out += c;
    return out;
}

TDbUser::TDbUser(TDbUserCollection* Collection) : TCollectionItem(nullptr), FParams(std::make_unique<TStringList>()) {
    if (!Collection) return;
    FPreviousIndex = Collection->GetIndex();
    SetCollection(Collection);
    Collection->SetIndex(GetIndex());
}

TDbUser::~TDbUser() = default;

String TDbUser::GetServerName() const { return StripBrackets(FParams->GetValues(u"HostName")); }
String TDbUser::GetDatabaseName() const { return StripBrackets(FParams->GetValues(u"Database")); }

std::vector<String> TDbUserSys::CandidatePaths() {
    std::vector<String> paths;
    for (const String& folder : CandidateFolders()) paths.push_back(folder + kFileName);
    return paths;
}

String TDbUserSys::GetDbUserFilePath(const String& ADbUserFilePath, TPoolType APoolType) {
    String path = ADbUserFilePath;
    if (path.empty())
        for (const String& folder : CandidateFolders()) {
            path = FindInAnyCase(folder);
            if (!path.empty()) break;
        }
    if (path.empty()) {
        if (FPreviousIndex == -1)
            throw Exception(ClassName() + u".Create.GetDbUserFilePath: UserID.sys file not found in folder, parent "
                                          u"folder or 'VELMORA_HOME' Env var!");
        return path;
    }
    if (TLogger* logger = GetFileLogger())
        LogParams(logger, letInfo, ClassName() + u".Create.GetDbUserFilePath", u"DbUserFileName;PoolType",
                  {TVarRec(path), TVarRec(static_cast<int>(APoolType))});
    return path;
}

TDbUserSys::TDbUserSys(TDbUserCollection* Collection, const String& ADbUserFilePath, TPoolType APoolType)
    : TDbUser(Collection) {
    try {
        const String path = GetDbUserFilePath(ADbUserFilePath, APoolType);
        if (path.empty()) return;  // a current user exists: nothing to read
        FIniUserID = std::make_unique<TIniFile>(path);
        FSections = FIniUserID.get();
        Read(APoolType);
    } catch (...) {
        // The failed user leaves the collection with the base's destruction; the one before is
        // current again, so the next Init reads the file again.
        if (auto* c = static_cast<TDbUserCollection*>(GetCollection())) c->SetIndex(FPreviousIndex);
        throw;
    }
}

TDbUserSys::~TDbUserSys() { FSections = nullptr; }

void TDbUserSys::Read(TPoolType APoolType) {
    const TIniFile& ini = *FIniUserID;
    TStringList& params = GetParams();
    String host, database;
    switch (APoolType) {
    case ptNormal:
        host = ini.ReadString(u"Database", u"ServerName", String());
        database = ini.ReadString(u"Database", u"DatabaseName", String());
        break;
    case ptInterface:
        host = ini.ReadString(u"Database", u"ServerName", String());
        database = ini.ReadString(u"Database", u"IntDatabaseName", String());
        break;
    case ptVelmoraOnline:
        host = ini.ReadString(u"Online", u"ServerName", String());
        database = ini.ReadString(u"Online", u"DatabaseName", String());
        break;
    default: break;
    }
    // The embedded database or, without Backend, SQL Server through ODBC. Any other value is refused, not
    // taken for ODBC: the file's reader keeps a comment after a value as part of it ("SQLite ; note").
    const String backend = ini.ReadString(u"Database", u"Backend", String());
    const bool embedded = SameText(backend, kEmbeddedBackend);
    if (!embedded && !backend.empty())
        throw EVelmoraException::CreateFmt(
            ClassName(), u"Create",
            u"Unknown Backend '%s' in %s (%s for the embedded database, none for "
            u"SQL Server through ODBC; a comment goes on a line of its own)",
            {TVarRec(backend), TVarRec(ini.GetFileName()), TVarRec(String(kEmbeddedBackend))});
    if (embedded) {
        // The embedded database has no server; its file lies relative to UserId.Sys.
        if (host.empty()) host = u"localhost";
        if (!database.empty() && !IsAbsolute(database))
            database = WithDelim(ExtractFileDir(ini.GetFileName())) + database;
    }
    params.SetValues(u"HostName", host);
    params.SetValues(u"Database", database);
    if (params.GetValues(u"HostName").empty() || params.GetValues(u"Database").empty())
        throw EVelmoraException::CreateFmt(ClassName(), u"Create",
                                           u"Required %s information is missing!\r(%s=%s; %s=%s)",
                                           {TVarRec(String(kFileName)), TVarRec(String(u"HostName")), TVarRec(host),
                                            TVarRec(String(u"Database")), TVarRec(database)});
    params.SetValues(u"User_Name", ini.ReadString(u"Database", u"UserName",
                                                  OsSystem::GetEnv(u"VELMORA_DB_USER").value_or(u"SYSDBA")));
    params.SetValues(u"Password", ini.ReadString(u"Database", u"PassWord",
                                                 OsSystem::GetEnv(u"VELMORA_DB_PASSWORD").value_or(String())));
    if (embedded) params.SetValues(u"Backend", kEmbeddedBackend);
    const String driver = ini.ReadString(u"Database", u"OdbcDriver", String());
    if (!driver.empty()) params.SetValues(u"OdbcDriver", driver);
}

TDbUserCollection::TDbUserCollection() : TCollection(TDbUser::StaticClass()) {}

TDbUser* TDbUserCollection::GetCurrentDbUser() const {
    return FIndex < 0 || FIndex >= Count() ? nullptr : GetItems(FIndex);
}

int TDbUserCollection::Sync(const TStrings& AParams) {
    for (int i = 0; i < Count(); ++i) {
        const TStringList& p = GetItems(i)->GetParams();
        bool all = true;
        for (int k = 0; k < AParams.Count() && all; ++k) {
            const String name = AParams.GetNames(k);
            const int at = p.IndexOfName(name);
            all = at >= 0 && p.GetValueFromIndex(at) == AParams.GetValueFromIndex(k);
        }
        if (all) {
            FIndex = i;
            return i;
        }
    }
    auto* user = new TDbUser(this);
    user->GetParams().Assign(&AParams);
    return FIndex;
}
