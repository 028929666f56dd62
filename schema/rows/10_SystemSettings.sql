-- The shipped system settings; the version is the program's own (filled in by the build).
insert into SystemSettings (ProductVersion, FuelUnitsDefault, BulkFuelDefault, DistUnitsDefault, TSDistOrOdom,
                            BackUpReminder, BackUpWeekDay)
values ('@PRODUCT_VERSION@', 'G', 'N', 'M', 'D', 'N', 1);
