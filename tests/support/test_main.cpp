#include <gtest/gtest.h>

#include <wx/init.h>

// wxBase needs its module system initialised before wxString conversions and file helpers are used.
int main(int argc, char** argv)
{
    testing::InitGoogleTest(&argc, argv);
    wxInitializer wx;
    if (!wx.IsOk())
        return 2;
    return RUN_ALL_TESTS();
}
