// The session pool (see PoolableState.h).
#include "database/PoolableState.h"

#include "database/DbAdaptDBX.h"
#include "foundation/FileLog.h"
#include "foundation/FileLogEntries.h"
#include "foundation/SystemTL.h"
#include "foundation/VelmoraBroadcaster.h"
#include "platform/os/Clock.h"

#include <cmath>
#include <exception>

namespace {

// Hands out database sessions by matching a meta, the description of the wanted session, against
// the pool's items and building a new item on a miss. The Get overloads first make sure the user
// list is filled, then build or take a meta, complete it in PrepareMeta and pass it to Serve,
// which finds or creates, connects and perhaps announces the session. Single-user mode sends every
// overload here to the default session. The current user links the steps: it supplies missing
// connection parameters, and the item constructor checks the meta against it.
const char16_t* const kProviderParam = u"DbAccessProvider";
constexpr int kCapacity = 30;
constexpr int kIdleMinutes = 30;
constexpr uint16_t kLockTimeOut = 2000;

// Whole minutes between two moments, as the run-time library counts them (milliseconds first).
int64_t MinutesBetween(TDateTime ANow, TDateTime AThen) {
    // A TDateTime counts days, so the factor gives milliseconds. Rounding each moment before
    // subtracting keeps floating-point noise from turning an exact 31 minutes into 30.
    const auto ms = [](TDateTime V) { return static_cast<int64_t>(std::llround(V * 86400000.0)); };
    const int64_t span = ms(ANow) - ms(AThen);
    // The division drops the rest: 30 minutes 59 seconds are 1859000 ms and give 30, so Recycle
    // keeps the session; 1860000 ms give 31, and it goes.
    return (span < 0 ? -span : span) / 60000;
}

}  // namespace

String DbAccessProviderName(TDbAccessProviderType AProvider) { return AProvider == daptAdo ? u"Ado" : u"Dbx"; }

// ---- TStateItem ----------------------------------------------------------------------------------

TStateItem::TStateItem(TPoolableCollection* Collection, std::unique_ptr<TPoolMeta> APoolMeta)
    : TPoolableItem(Collection, std::move(APoolMeta), StaticClass()) {
    // A failure below unwinds the base, which leaves the collection again: nothing is added.
    auto* states = dynamic_cast<TStateCollection*>(Collection);
    TDbUserCollection* users = states ? states->GetDBUserList() : nullptr;
    TDbUser* user = users ? users->GetCurrentDbUser() : nullptr;
    const TStringList& params = *GetPoolMeta()->GetParams();
    if (user && params.IndexOfName(u"HostName") >= 0 && params.IndexOfName(u"Database") >= 0) {
        const String host = StripBrackets(params.GetValues(u"HostName"));
        const String db = StripBrackets(params.GetValues(u"Database"));
        if (!SameText(host, user->GetServerName()) || !SameText(db, user->GetDatabaseName()))
            throw EVelmoraException::CreateFmt(
                u"TStateItem", u"Create",
                u"DbUser at current index does not mach metadata (Meta: Host=%s; Db=%s; DbUser: Index=%d; Host=%s; Db=%s)",
                {TVarRec(host), TVarRec(db), TVarRec(users->GetIndex()), TVarRec(user->GetServerName()),
                 TVarRec(user->GetDatabaseName())});
    }
    // The comparison ignores case and admits only "Dbx", so a new item asked for with daptAdo
    // raises here, before a connection object exists.
    const String provider = params.GetValues(kProviderParam);
    if (!SameText(provider, DbAccessProviderName(daptDbx)))
        throw EVelmoraException(u"TStateItem", u"Create",
                                u"No session class serves the access provider \"" + provider + u"\".");
    // The unique_ptr covers the steps up to the release: if the setup raises, it frees the
    // connection, because the destructor of a half-built item does not run.
    auto state = std::make_unique<TVSQLConnection>(GetPool());
    state->SetPoolStateItem(this);
    state->SetDbUser(user);
    TStringList setup;
    // The provider entry is removed from a copy, so the connection setup does not receive it while
    // the meta's own list keeps it.
    setup.Assign(&params);
    if (const int at = setup.IndexOfName(kProviderParam); at >= 0) setup.Delete(at);
    state->SetupConnection(IntToStr(GetID()), setup, GetPoolMeta()->GetInstanceName() == DefaultStateName,
                           kLockTimeOut);
    FDBState = state.release();
}

TStateItem::~TStateItem() { delete FDBState; }

// ---- TStateCollection ----------------------------------------------------------------------------

TStateCollection::TStateCollection(TClass ItemClass) : TPoolableCollection(ItemClass) { SetCapacity(kCapacity); }

TStateCollection::~TStateCollection() {
    // Called while this class's members still exist. After an earlier FreeItems at shut-down it
    // does not announce the end a second time.
    FreeingStep(u"TStateCollection.Destroy", [this] { FreeItems(); });
}

void TStateCollection::FreeItems() {
    // An observer that fails on the announcement (its table gone, its connection lost) does not keep
    // the sessions: they are freed all the same, and the failure is raised afterwards.
    std::exception_ptr failure;
    if (!FEndAnnounced) {
        // Set before the broadcast, so neither a failing observer nor one that calls back into
        // FreeItems causes a second announcement.
        FEndAnnounced = true;
        try {
            BroadcastNotify(msgStatePoolDestroyed, this);
        } catch (...) {
            failure = std::current_exception();
        }
    }
    FDBUserList.reset();
    Clear();
    if (failure) std::rethrow_exception(failure);
}

TDbUserCollection* TStateCollection::GetDBUserList() {
    if (!FDBUserList) FDBUserList = std::make_unique<TDbUserCollection>();
    return FDBUserList.get();
}

void TStateCollection::Init(TPoolType APoolType, const String& ADbUserFilePath, const String& ConnectionString) {
    // Taken before GetDBUserList, which creates the list; tested afterwards, it would be false and
    // the log entry would not be written.
    const bool created = !FDBUserList;
    TDbUserCollection* users = GetDBUserList();
    // A given connection string is synchronised on each call, while the file is used only as long
    // as the list is empty. The Get overloads pass empty strings and so leave a filled list alone.
    if (!ConnectionString.empty()) {
        TStringList pairs;
        pairs.SetDelimiter(u';');
        // Only the semicolon splits: "HostName=srv one;Database=Sales" gives two pairs, and the
        // space stays inside the first.
        pairs.SetStrictDelimiter(true);
        pairs.SetDelimitedText(ConnectionString);
        users->Sync(pairs);
    } else if (users->Count() == 0) {
        new TDbUserSys(users, ADbUserFilePath, APoolType);  // owned by the list
    }
    if (created)
        if (TLogger* logger = GetFileLogger()) {
            TDbUser* user = users->GetCurrentDbUser();
            LogParams(
                logger, letInfo, ClassName() + u".Init", u"ServerName;DatabaseName",
                {TVarRec(user ? user->GetServerName() : String()), TVarRec(user ? user->GetDatabaseName() : String())});
        }
}

String TStateCollection::CurrentDatabaseName() const {
    TDbUser* user = FDBUserList ? FDBUserList->GetCurrentDbUser() : nullptr;
    return user ? user->GetDatabaseName() : String();
}

std::unique_ptr<TPoolMeta> TStateCollection::DefaultMeta() const {
    return TPoolMetaFactory::Singleton(
        FSingleUserMode ? u"SingleUserMode_" + CurrentDatabaseName() : String(DefaultStateName), true);
}

// A meta that already names a host keeps its own parameters and takes none from the user. The
// provider is written last and in every case, so it overrides one that came with the user's
// parameters. This must precede Serve, whose new item refuses a meta without a known provider.
void TStateCollection::PrepareMeta(TPoolMeta* Meta, TDbAccessProviderType AProvider) const {
    TStringList& params = *Meta->GetParams();
    if (params.IndexOfName(u"HostName") < 0)
        if (TDbUser* user = FDBUserList ? FDBUserList->GetCurrentDbUser() : nullptr)
            params.AddStrings(user->GetParams());
    params.SetValues(kProviderParam, DbAccessProviderName(AProvider));
}

TDbState* TStateCollection::Serve(std::unique_ptr<TPoolMeta> Meta, int CountBefore, bool Notify) {
    const String name = Meta->GetInstanceName();
    if (TPoolableItem* found = TPoolableCollection::Get(TStateItem::StaticClass(), Meta))
        return static_cast<TStateItem*>(found)->GetDBState();
    auto* item = new TStateItem(this, std::move(Meta));
    TDbState* state = item->GetDBState();
    try {
        state->SetConnected(true);
        state->SetExplicitDefaults();
    } catch (...) {
        // A session that cannot connect does not stay in the pool (a reserved name would be refused
        // for good).
        delete item;
        throw;
    }
    // Growth is the test: 4 before and 5 now is announced, but if an idle session was dropped in
    // between, 5 before and 5 now is not. Nothing is announced either while the current database
    // is MSDB, in any letter case.
    if (Notify && Count() > CountBefore && UpperCase(CurrentDatabaseName()) != u"MSDB" && name != u"SingleUserMode" &&
        IsBroadcasterAlive())
        BroadcastNotify(msgStateConnected, state);
    return state;
}

TDbState* TStateCollection::Get(TDbAccessProviderType AProvider) {
    Init(ptNormal, String(), String());
    std::unique_ptr<TPoolMeta> meta = DefaultMeta();
    PrepareMeta(meta.get(), AProvider);
    return Serve(std::move(meta), Count(), false);
}

TDbState* TStateCollection::Get(const String& AName, bool AReserved, TDbAccessProviderType AProvider) {
    const int before = Count();
    Init(ptNormal, String(), String());
    if (FSingleUserMode) return Get(AProvider);
    std::unique_ptr<TPoolMeta> meta;
    if (AReserved) {
        meta = TPoolMetaFactory::Singleton(AName, false);
    } else {
        auto range = TPoolMetaFactory::Range(AName, 0, true, 30, 60);
        // The handler holds a bare pointer to this collection, so the meta must not outlive it.
        // The call is virtual and includes the idle sweep.
        range->OnRangeMinPeriodKeepEvent = [this](TObject*) { Recycle(); };
        meta = std::move(range);
    }
    PrepareMeta(meta.get(), AProvider);
    return Serve(std::move(meta), before, true);
}

TDbState* TStateCollection::Get(std::unique_ptr<TPoolMeta> AItemMeta, TDbAccessProviderType AProvider, bool ANotify) {
    const int before = Count();
    Init(ptNormal, String(), String());
    if (FSingleUserMode) return Get(AProvider);
    // The list is synchronised with the meta's parameters before the item constructor compares
    // server and database with the current user, a comparison that raises on a difference. Outside
    // single-user mode AItemMeta must not be null.
    GetDBUserList()->Sync(*AItemMeta->GetParams());
    PrepareMeta(AItemMeta.get(), AProvider);
    return Serve(std::move(AItemMeta), before, ANotify);
}

void TStateCollection::Return(TDbState* AState) {
    if (!AState) return;
    if (AState->InTransaction() && AState->TransactionCount() > 0)
        throw EVelmoraException(ClassName(), u"Return",
                                u"You cannot drop a state (" + AState->GetTitle() + u") which is in a transaction!");
    // The way back from session to item is the pointer that the TStateItem constructor stored with
    // SetPoolStateItem.
    TPoolableCollection::Return(AState->GetPoolStateItem());
}

namespace {
std::unique_ptr<TPoolMeta> WithParams(std::unique_ptr<TPoolMeta> Meta, const String& AServerName,
                                      const String& ADatabaseName, const String& AUser_Name, const String& APassword) {
    TStringList& p = *Meta->GetParams();
    // Because HostName is present from here on, PrepareMeta adds nothing from the current user,
    // not even for an empty argument.
    p.Add(u"HostName=" + AServerName);
    p.Add(u"Database=" + ADatabaseName);
    p.Add(u"User_Name=" + AUser_Name);
    p.Add(u"Password=" + APassword);
    return Meta;
}
}  // namespace

std::unique_ptr<TPoolMeta> TStateCollection::Read(const String& AServerName, const String& ADatabaseName,
                                                  const String& AUser_Name, const String& APassword) {
    return WithParams(TPoolMetaFactory::Singleton(u"ReadOnly", true), AServerName, ADatabaseName, AUser_Name,
                      APassword);
}

std::unique_ptr<TPoolMeta> TStateCollection::Reserve(const String& AInstanceName, const String& AServerName,
                                                     const String& ADatabaseName, const String& AUser_Name,
                                                     const String& APassword) {
    return WithParams(TPoolMetaFactory::Singleton(AInstanceName, false), AServerName, ADatabaseName, AUser_Name,
                      APassword);
}

std::unique_ptr<TPoolMeta> TStateCollection::Write(const String& AUsedByName, const String& AServerName,
                                                   const String& ADatabaseName, const String& AUser_Name,
                                                   const String& APassword) {
    return WithParams(TPoolMetaFactory::Range(AUsedByName, 0, false, 0, 0), AServerName, ADatabaseName, AUser_Name,
                      APassword);
}

void TStateCollection::Recycle() {
    TPoolableCollection::Recycle();
    const TDateTime now = Clock().Now();
    // Runs backwards, because deleting an item moves the later ones down and a forward loop would
    // skip one.
    for (int i = Count() - 1; i >= 0; --i) {
        const auto* range = dynamic_cast<const TPoolMetaRange*>(Item(i)->GetPoolMeta());
        // Only a recyclable range session that is not in use can go; a meta of another class fails
        // the cast and is kept.
        if (!range || !range->GetRecyclable() || range->GetInUse()) continue;
        // Queries still bound to the session learn of its end through its free notification.
        if (MinutesBetween(now, range->GetStateChanged()) > kIdleMinutes) Delete(i);
    }
}

TStateCollection* GetStateCollection() {
    TPool* pool = GetPool();
    return pool ? static_cast<TStateCollection*>(pool->GetCollection(TStateCollection::StaticClass())) : nullptr;
}
