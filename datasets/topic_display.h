#pragma once

// The display road of one topic over the rich-text engine (leading blank lines removed,
// search hits marked), shared by the topic view and quorvela-dados exibe.
