// The kinds of database a session pool connects to.
#pragma once

enum TPoolType { ptNormal, ptInterface, ptVelmoraOnline, ptCustom, ptNoHistory };
