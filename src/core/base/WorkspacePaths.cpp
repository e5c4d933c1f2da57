/*
 * Fills the WorkspacePaths fields. setWorkspace derives the three fixed folders from the workspace
 * folder. activateProject places a configuration under ProjectsFolder, so it uses whatever
 * setWorkspace set before it. Every change of configuration passes through setProject, which
 * recomputes the three document paths with Set_Files.
 */
#include "WorkspacePaths.h"

#include <QDir>
#include <QFileInfo>

QString joinPath(const QString &folder, const QString &name)
{
    return folder + QDir::separator() + name;
}

WorkspacePaths::WorkspacePaths(const QString &configurationFolder)
{
    // absoluteFilePath resolves a relative folder against the current directory before cleanPath
    // drops ".", ".." and any trailing separator, so fileName yields the folder's own name.
    const QString folder = QDir::cleanPath(QFileInfo(configurationFolder).absoluteFilePath());
    setProject(QFileInfo(folder).fileName(), QDir::toNativeSeparators(folder));
}

void WorkspacePaths::setProgramFolder(const QString &folder)
{
    setWorkspace(folder, folder);
}

void WorkspacePaths::setWorkspace(const QString &programFolder, const QString &workspaceFolder)
{
    ProgramFolder = QDir::toNativeSeparators(QDir::cleanPath(programFolder));
    const QString native = QDir::toNativeSeparators(QDir::cleanPath(workspaceFolder));
    WorkspaceFolder = native;
    MasterFolder = joinPath(native, QStringLiteral("MASTER"));
    ProjectsFolder = joinPath(native, QStringLiteral("PROJECTS"));
    LanguageFolder = joinPath(native, QStringLiteral("LANGUAGE"));
}

QString WorkspacePaths::findUpdater(const QString &fileName) const
{
    const QString inWorkspace = joinPath(WorkspaceFolder, fileName);
    if (QFileInfo(inWorkspace).isFile())
        return inWorkspace;
    const QString besideProgram = joinPath(ProgramFolder, fileName);
    if (QFileInfo(besideProgram).isFile())
        return besideProgram;
    return inWorkspace;
}

void WorkspacePaths::activateProject(const QString &name)
{
    setProject(name, name.isEmpty() ? QString() : joinPath(ProjectsFolder, name));
}

void WorkspacePaths::keepMissingProject(const QString &name)
{
    setProject(name, QString());
}

void WorkspacePaths::setProject(const QString &name, const QString &folder)
{
    ProjectName = name;
    ProjectFolder = folder;
    Set_Files();
}

void WorkspacePaths::Set_Files()
{
    // With no active configuration ProjectFolder is empty and each path becomes the separator
    // followed by the file name; hasActiveProject, not these paths, tells whether they apply.
    ParGenPath = joinPath(ProjectFolder, QStringLiteral("ParGen.xml"));
    DnetNetPath = joinPath(ProjectFolder, QStringLiteral("DNET_Net.xml"));
    DefRegPath = joinPath(ProjectFolder, QStringLiteral("DefReg.xml"));
}
