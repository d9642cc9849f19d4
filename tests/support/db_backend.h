#pragma once
// A gtest fixture base for tests that run the same case on the embedded engine and on a real
// Firebird server: TEST_P(YourFixture, ...) with INSTANTIATE_TEST_SUITE_P(..., BothBackends()).
#include <gtest/gtest.h>

#include <memory>

#include "platform/db/connection.h"
#include "support/firebird_server.h"
#include "support/test_database.h"

namespace tovra::test {

enum class Backend { Embedded, Server };

inline auto BothBackends() { return ::testing::Values(Backend::Embedded, Backend::Server); }
inline std::string backendName(const ::testing::TestParamInfo<Backend>& i)
{
    return i.param == Backend::Embedded ? "Embedded" : "Server";
}

class BackendTest : public ::testing::TestWithParam<Backend> {
protected:
    // The schema script the database is made from; override in a derived fixture.
    virtual QString schemaPath() const { return projectSchemaPath(); }

    void SetUp() override
    {
        if (GetParam() == Backend::Embedded) {
            m_db = std::make_unique<TestDatabase>(schemaPath());
            m_params = m_db->params();
            return;
        }
        FirebirdServer* srv = server();
        if (!srv) {
            if (!FirebirdServer::installed())
                GTEST_SKIP() << s_whyNot.toStdString();
            FAIL() << s_whyNot.toStdString();
        }
        m_serverFile = srv->uniqueFileName(QStringLiteral("t"));
        m_params = srv->databaseFrom(cachedSchemaDatabase(schemaPath()), m_serverFile);
    }

    // The run's server outlives this test: its database goes with the test.
    void TearDown() override
    {
        if (!m_serverFile.isEmpty() && s_server)
            s_server->removeDatabase(m_serverFile);
    }

    static void TearDownTestSuite()
    {
        s_server.reset();
        s_tried = false;
    }

    static FirebirdServer* server()
    {
        if (!s_tried) {
            s_tried = true;
            s_server = FirebirdServer::forRun(&s_whyNot);
        }
        return s_server.get();
    }

    db::Connection connect() const
    {
        db::Connection c(m_params);
        c.open();
        return c;
    }

    db::ConnectionParams m_params;
    std::unique_ptr<TestDatabase> m_db;
    QString m_serverFile;

private:
    static inline std::unique_ptr<FirebirdServer> s_server;
    static inline QString s_whyNot;
    static inline bool s_tried = false;
};

}  // namespace tovra::test
