/**
 * @file infomixturechambersprice.h
 * @brief One row of PREZZI CAMERA DI MISCELA.
 */
#pragma once

#include <cstdint>
#include <vector>

/// Columns of PREZZI CAMERA DI MISCELA in front of its prices: [ID SERRANDA], two others, the height.
constexpr int kMixtureLeadingColumns = 4;

/**
 * @brief One row of PREZZI CAMERA DI MISCELA in memory. The only record that owns memory: its
 *        list of prices, which a copy replaces by a copy of the source's list and a move takes
 *        along.
 */
class InfoMixtureChambersPrice
{
public:
    std::int32_t IdSerranda = -1; ///< column [ID SERRANDA] (the first); the update is keyed on it
    std::int32_t Height = -1;     ///< the fourth column, shown as "Height"
    std::vector<double> Prices;   ///< one price per price column (fifth column on), in column order
};
