# Stands in for the Time::JulianDay module, which the independent CDX reader loads for date
# keys and which Debian does not package: only the conversion it calls, from a Julian day
# number to the civil date (the algorithm of Fliegel and Van Flandern).
package Time::JulianDay;

use strict;
use warnings;

sub inverse_julian_day {
    my ($jd) = @_;
    my $l = int($jd) + 68569;
    my $n = int(4 * $l / 146097);
    $l = $l - int((146097 * $n + 3) / 4);
    my $i = int(4000 * ($l + 1) / 1461001);
    $l = $l - int(1461 * $i / 4) + 31;
    my $j = int(80 * $l / 2447);
    my $day = $l - int(2447 * $j / 80);
    $l = int($j / 11);
    my $month = $j + 2 - 12 * $l;
    my $year = 100 * ($n - 49) + $i + $l;
    return ($year, $month, $day);
}

1;
