// Shared by the data-access tests: a scratch price database opened through the layer.
#pragma once

#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "db/datasource.h"
#include "db/session.h"
#include "support/costfixture.h"
#include "support/scratchdir.h"

/// A keyed price database with sample rows, a fixture connection for checks and an open session.
class CDbTest : public testing::Test
{
protected:
    static constexpr const char* kKey = "k3y";

    void SetUp() override
    {
        m_path = m_dir.File("Prezzi.mdb");
        m_fixture = std::make_unique<CCostFixture>(m_path, CostSchema::Prezzi, kKey);
        m_fixture->AddSampleData(5);
        ASSERT_EQ(m_source.OpenFromInitializationString(L"Provider=Microsoft.JET.OLEDB.4.0;Data Source=" +
                                                        wxString::FromUTF8(m_path) + L";Jet OLEDB:Database Password=" +
                                                        wxString::FromUTF8(kKey)),
                  S_OK);
        ASSERT_EQ(m_session.Open(m_source), S_OK);
    }

    /// @return the fixture's own connection, which sees only committed data.
    CCostFixture& Fixture() { return *m_fixture; }

    CScratchDir m_dir;
    std::string m_path;
    std::unique_ptr<CCostFixture> m_fixture;
    CDataSource m_source;
    CSession m_session;
};
