// What every layer shares: allowed everywhere.
#pragma once
