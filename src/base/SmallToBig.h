#pragma once

#include "base/Money.h"

#include <QString>

namespace nv {

// An amount in Chinese financial capitals, as printed on bills: the absolute value is
// rounded half up to two decimals, then every digit from the hundredths upwards is written
// as its capital followed by its place unit ("分", "角", "元", "拾", "佰", "千", "万", "拾",
// "佰", "千", "亿", "十", "佰", "千"; further digits repeat "千"). Zeros are written out
// with their units, nothing is collapsed and no "整" is added; a negative amount gets "负"
// in front. 1234.5 -> 壹千贰佰叁拾肆元伍角零分, 100 -> 壹佰零拾零元零角零分.
// An amount that rounds to 0.00 is never negative: -0.001 -> 零元零角零分.
QString SmallToBig(const Money& amount);
// For report templates, which hand over plain numbers; 0.005 -> 零元零角壹分.
QString SmallToBig(double amount);

}
