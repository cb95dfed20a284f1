#pragma once
// The paper clip that marks a booking with receipts.
#include <QIcon>

QIcon belegmarke();
